/*
 * Fills the control's rectangle with one colour and tells the form when a change alters whether
 * the area hides what lies below. Both setters compare isTransparent before and after, since
 * colour and fill decide it together.
 */
#include "xgl/src/ShadeArea.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/Form.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Picture.h"

ShadeArea::ShadeArea() {
    setLayer(defaultLayer);
}

// The top byte is the alpha: 0x80FF0000 gives 0x80 and is transparent, 0xFF800000 is opaque.
bool ShadeArea::isTransparent() const {
    // An area that does not fill covers nothing.
    return !fill_ || (colour_ >> 24) < 0xFF;
}

void ShadeArea::paint(Picture& picture) {
    if (!fill_) return;
    const Rect& rect = bounds();
    picture.fillArea(rect.left, rect.top, rect.width(), rect.height(), colour_);
}

bool ShadeArea::read(BinaryStream& stream) {
    if (!Control::read(stream)) return false;
    const int32_t version = stream.readInt32();
    if (version != recordVersion) return false;
    // Held in a local so that a short record leaves the old colour. The fill flag is not recorded.
    const uint32_t colour = stream.readUInt32();
    if (!stream.isGood()) return false;
    colour_ = colour;
    return true;
}

bool ShadeArea::write(BinaryStream& stream) {
    if (!Control::write(stream)) return false;
    stream.writeInt32(recordVersion);
    stream.writeUInt32(colour_);
    return stream.isGood();
}

void ShadeArea::setColour(uint32_t colour) {
    if (colour == colour_) return;
    const bool wasTransparent = isTransparent();
    colour_ = colour;
    invalidate(0);
    if (form() && wasTransparent != isTransparent()) form()->requestRedraw();
}

void ShadeArea::setFill(bool fill) {
    if (fill == fill_) return;
    const bool wasTransparent = isTransparent();
    fill_ = fill;
    invalidate(0);
    // With a half-transparent colour, switching the fill changes nothing here, and invalidate
    // alone is enough.
    if (form() && wasTransparent != isTransparent()) form()->requestRedraw();
}

void registerShadeAreaKind() {
    registerControlKind(ShadeArea::name, ShadeArea::create);
    registerControlKind(ShadeArea::oldName, ShadeArea::create);
}
