#pragma once
// A Background with a line of text inside margins: the common face of labels, switches and edit fields.
// Its resources are attached and released together through the form's managers by the owning control.
//
// The record: int32 version (2 written), a Background record, a TextPart record, then for version 2 the
// int32 left, right, top and bottom margins; other versions read nothing more. GUI thread only.

#include "xgl/src/Background.h"
#include "xgl/src/TextPart.h"

class TextBox : public Background, public TextPart {
public:
    static constexpr int32_t recordVersion = 2;
    // Layout height of a text box without a text style.
    static constexpr int32_t fallbackTextHeight = 8;

    TextBox() = default;
    ~TextBox() override = default;

    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    // Both parts are attached whatever the first answers; true when both did.
    bool attach(PictureManager* pictures, FontManager* fonts, bool builtInOnly);
    void detach(PictureManager* pictures, FontManager* fonts);
    // The margins and the style's height (8 without a style).
    int32_t preferredHeight() const;
    // The background in rect (the part clip of it), then the text in rect less the margins; no text when
    // the margins leave no room.
    void draw(Picture& destination, const Rect& rect, int32_t frame, const Rect& clip,
              const char* overrideText, bool filled) const;

    int32_t leftMargin() const { return left_; }
    int32_t rightMargin() const { return right_; }
    int32_t topMargin() const { return top_; }
    int32_t bottomMargin() const { return bottom_; }
    void setLeftMargin(int32_t margin) { left_ = margin; }
    void setRightMargin(int32_t margin) { right_ = margin; }
    void setTopMargin(int32_t margin) { top_ = margin; }
    void setBottomMargin(int32_t margin) { bottom_ = margin; }

private:
    int32_t left_ = 1;
    int32_t right_ = 1;
    int32_t top_ = 1;
    int32_t bottom_ = 1;
};
