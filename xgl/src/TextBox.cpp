/*
 * Hands each job to the two bases in turn, background first and text second, and adds the margins
 * itself. The record follows that order, and so does drawing, which puts the text over the
 * background. Margins are stored as read, so sums with them are made in 64 bits and clamped
 * instead of overflowing.
 */
#include "xgl/src/TextBox.h"

#include "xgl/src/Clamp32.h"
#include "xgl/src/TextStyle.h"

#include "gp/src/Common/BinaryStream.h"

bool TextBox::read(BinaryStream& stream) {
    const int32_t version = stream.readInt32();
    if (version != 1 && version != 2) return stream.isGood();
    Background::read(stream);
    TextPart::read(stream);
    if (version == 2) {
        left_ = stream.readInt32();
        right_ = stream.readInt32();
        top_ = stream.readInt32();
        bottom_ = stream.readInt32();
    }
    return stream.isGood();
}

bool TextBox::write(BinaryStream& stream) {
    stream.writeInt32(recordVersion);
    Background::write(stream);
    TextPart::write(stream);
    stream.writeInt32(left_);
    stream.writeInt32(right_);
    stream.writeInt32(top_);
    stream.writeInt32(bottom_);
    return stream.isGood();
}

bool TextBox::attach(PictureManager* pictures, FontManager* fonts, bool builtInOnly) {
    const bool background = Background::attach(pictures, builtInOnly);
    const bool text = TextPart::attach(fonts, builtInOnly);
    return background && text;
}

void TextBox::detach(PictureManager* pictures, FontManager* fonts) {
    Background::release(pictures);
    TextPart::release(fonts);
}

int32_t TextBox::preferredHeight() const {
    const TextStyle* style = this->style().object();
    // No style gives 1 + 1 + 8 = 10 with the default margins, but a style without a main font has
    // height 0 and gives 2.
    return clamp32(int64_t{top_} + bottom_ + (style ? style->height() : fallbackTextHeight));
}

void TextBox::draw(Picture& destination, const Rect& rect, int32_t frame, const Rect& clip,
                   const char* overrideText, bool filled) const {
    Background::draw(destination, rect, frame, clip);
    const Rect inner{clamp32(int64_t{rect.left} + left_), clamp32(int64_t{rect.top} + top_),
                     clamp32(int64_t{rect.right} - right_), clamp32(int64_t{rect.bottom} - bottom_)};
    // Only crossed edges stop the text: a rectangle from 0 to 2 with margins of 1 leaves 1 to 1,
    // which passes.
    if (inner.right < inner.left || inner.bottom < inner.top) return;
    TextPart::draw(destination, inner, overrideText, filled);
}
