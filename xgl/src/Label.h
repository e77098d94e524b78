#pragma once
// The passive caption of the program's forms ("Label"): one text in a TextBox, its background a colour or a
// picture. A picture background of the frame kind fits the label's rectangle to the picture whenever the
// text, the background kind or its colour changes. The application may mark the caption, which then draws
// in its text style's filled rendering. No mouse handling beyond the base control's; no notifications.
//
// Record (after the common control part): int32 version (1 written, any accepted), then the TextBox record.
// GUI thread only; the form owns the label.

#include "xgl/src/Control.h"
#include "xgl/src/TextBox.h"

#include <string_view>

class Label : public Control {
public:
    static constexpr const char* kind = "Label";
    static constexpr int32_t recordVersion = 1;
    static constexpr uint32_t defaultColour = 0xFFB0B0B0;
    static const char* name() { return kind; }
    static Control* create() { return new Label; }

    Label();

    bool isTransparent() const override;
    void setForm(Form* form) override;
    void clearForm() override;
    void paint(Picture& picture) override;
    bool read(BinaryStream& stream) override;
    bool write(BinaryStream& stream) override;

    // Each: when the value changed, refits the rectangle to a picture background and redraws.
    void setText(const char* text);
    void setTextString(std::string_view text);
    void setBackgroundKind(int32_t kind);
    void setBackgroundColour(uint32_t colour);
    void setMarked(bool marked);

    uint32_t colour() const { return box_.colour(); }
    bool isMarked() const { return marked_; }
    const std::string& text() const { return box_.text(); }
    // The face itself, for those who author forms (style, alignment, margins, picture) before the label
    // joins a form.
    TextBox& box() { return box_; }
    const TextBox& box() const { return box_; }

private:
    void changed(bool wasTransparent);
    void relayout();

    TextBox box_;
    bool marked_ = false;
    bool attached_ = false;
};

void registerLabelKind();
