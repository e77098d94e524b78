/*
 * Keeps a text with its style reference and alignment, and turns the alignment into a start
 * position when drawing. Reading stores only the style's id; until attach supplies the style
 * object, draw does nothing. Each change of the text also updates hasText_, which draw uses to
 * skip an empty text.
 */
#include "xgl/src/TextPart.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/TextStyle.h"

#include "gp/src/Common/BinaryStream.h"

bool TextPart::read(BinaryStream& stream) {
    stream.readInt32(); // version
    stream.readInt32(); // style reference version
    style_.setId(stream.readInt32(), nullptr, false);
    horizontal_ = stream.readInt32();
    vertical_ = stream.readInt32();
    text_ = stream.readString();
    hasText_ = !text_.empty();
    return stream.isGood();
}

bool TextPart::write(BinaryStream& stream) {
    stream.writeInt32(recordVersion);
    stream.writeInt32(1);
    stream.writeInt32(style_.id());
    stream.writeInt32(horizontal_);
    stream.writeInt32(vertical_);
    stream.writeString(text_);
    return stream.isGood();
}

bool TextPart::setText(const char* text) {
    return setTextString(text ? std::string_view(text) : std::string_view());
}

bool TextPart::setTextString(std::string_view text) {
    if (text == text_) return false;
    text_.assign(text);
    hasText_ = !text_.empty();
    return true;
}

void TextPart::draw(Picture& destination, const Rect& rect, const char* overrideText, bool filled) const {
    const TextStyle* style = style_.object();
    // An override counts even when it is empty, so a filled draw with "" still reaches the style.
    if ((!overrideText && !hasText_) || !style) return;
    const std::string_view text = overrideText ? std::string_view(overrideText) : std::string_view(text_);
    const int64_t width = int64_t{rect.right} - rect.left;
    const int64_t height = int64_t{rect.bottom} - rect.top;
    // In a width of 100, a text 40 wide starts at 30 when centred and at 60 at the end; one 120
    // wide starts at -10 when centred. Alignment values outside the enum leave the offset at 0,
    // like AlignStart.
    int64_t v = 0;
    if (vertical_ == AlignCentre) v = (height - style->height()) / 2;
    if (vertical_ == AlignEnd) v = height - style->height();
    int64_t h = 0;
    if (horizontal_ == AlignCentre) h = (width - style->measure(text, -1)) / 2;
    if (horizontal_ == AlignEnd) h = width - style->measure(text, -1);
    const int32_t x = clamp32(rect.left + h);
    const int32_t y = clamp32(rect.top + v);
    if (filled)
        style->drawFilled(destination, x, y, 0, 0, clamp32(width), clamp32(height), text, false);
    else
        style->draw(destination, x, y, 0, 0, clamp32(width), clamp32(height), text, false);
}
