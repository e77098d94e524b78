#pragma once
// One line of text in a text style, aligned in a rectangle: the text of labels, switches, list cells and
// the like. Embedded by controls, which attach its style through their form's font manager and release it
// themselves (destroying a TextPart does not release). Texts are UTF-8.
//
// The record (little-endian): int32 version 1 (ignored), int32 1 (ignored), int32 text-style id,
// int32 horizontal alignment, int32 vertical alignment, then the text as int32 length and bytes. GUI thread.

#include "xgl/src/ResourceHandles.h"

#include "uia/src/PictureGeometry.h"

#include <cstdint>
#include <string>
#include <string_view>

class BinaryStream;
class FontManager;
class Picture;

class TextPart {
public:
    // Horizontal: left, centre, right; vertical: top, centre, bottom.
    enum Alignment : int32_t { AlignStart = 0, AlignCentre = 1, AlignEnd = 2 };
    static constexpr int32_t recordVersion = 1;

    TextPart() = default;
    virtual ~TextPart() = default;

    // The values are stored as they come; the stream's state.
    virtual bool read(BinaryStream& stream);
    virtual bool write(BinaryStream& stream);

    bool attach(FontManager* fonts, bool builtInOnly) { return style_.attach(fonts, builtInOnly); }
    bool release(FontManager* fonts) { return style_.release(fonts); }

    // False, changing nothing, when the text is the same; a null text counts as empty.
    bool setText(const char* text);
    bool setTextString(std::string_view text);
    // Draws the text (or overrideText when it is not null) aligned in rect, filled (on a highlight) or not.
    // Offsets that do not fit are negative: a text wider than rect starts left of it when centred.
    void draw(Picture& destination, const Rect& rect, const char* overrideText, bool filled) const;

    FontHandle& style() { return style_; }
    const FontHandle& style() const { return style_; }
    const std::string& text() const { return text_; }
    bool hasText() const { return hasText_; }
    int32_t horizontalAlignment() const { return horizontal_; }
    int32_t verticalAlignment() const { return vertical_; }
    void setHorizontalAlignment(int32_t alignment) { horizontal_ = alignment; }
    void setVerticalAlignment(int32_t alignment) { vertical_ = alignment; }

private:
    FontHandle style_;
    int32_t horizontal_ = AlignStart;
    int32_t vertical_ = AlignStart;
    std::string text_;
    bool hasText_ = false;
};
