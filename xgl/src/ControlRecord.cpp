// The common part of every control record in a form resource, little-endian:
//
//   version 6 (written): int32 left, top, right, bottom; uint8 transparent (0/1); int32 resize mode;
//                        int32 layer
//   version 5: short string (a name, ignored); int32 (ignored); int32 transparent (non-zero: true);
//              int32 resize mode
//   version 4: short string; int32 (ignored); int32 transparent
//   version 3: short string; int32 (ignored); int32 transparent; int32 (ignored)
//   version 2: short string; int32 (ignored); int32 (ignored)
//   version 1: short string; int32 (ignored)
//
// Versions 1 to 5 carry no rectangle and no layer (their form entry gives the rectangle); versions 1 to 4
// leave resize mode 0. A short string is a length byte and that many bytes.

#include "xgl/src/Control.h"

#include "gp/src/Common/BinaryStream.h"

bool Control::read(BinaryStream& stream) {
    const int32_t version = stream.readInt32();
    if (!stream.isGood()) return false;
    if (version == recordVersion) {
        Rect rect;
        rect.left = stream.readInt32();
        rect.top = stream.readInt32();
        rect.right = stream.readInt32();
        rect.bottom = stream.readInt32();
        const bool transparent = stream.readUInt8() != 0;
        const int32_t resizeMode = stream.readInt32();
        const int32_t layer = stream.readInt32();
        if (!stream.isGood()) return false;
        setBounds(rect);
        transparent_ = transparent;
        resizeMode_ = resizeMode;
        // Through setLayer, so that a stored layer outside 0..7 cannot reach the form's layer tables.
        setLayer(static_cast<uint32_t>(layer));
        return true;
    }
    return readOldRecord(stream, version);
}

bool Control::readOldRecord(BinaryStream& stream, int32_t version) {
    if (version < 1 || version > 5) {
        // An unknown layout: reading on would take the kind's own part from the wrong place.
        stream.byteStream().fail();
        return false;
    }
    stream.readPascalString();
    stream.readInt32();
    bool transparent = transparent_;
    int32_t resizeMode = 0;
    if (version >= 3) transparent = stream.readInt32() != 0;
    if (version == 2) stream.readInt32();
    if (version == 3) stream.readInt32();
    if (version == 5) resizeMode = stream.readInt32();
    if (!stream.isGood()) return false;
    transparent_ = transparent;
    resizeMode_ = resizeMode;
    return true;
}

bool Control::write(BinaryStream& stream) {
    stream.writeInt32(recordVersion);
    stream.writeInt32(rect_.left);
    stream.writeInt32(rect_.top);
    stream.writeInt32(rect_.right);
    stream.writeInt32(rect_.bottom);
    stream.writeBool(transparent_);
    stream.writeInt32(resizeMode_);
    stream.writeInt32(layer_);
    return stream.isGood();
}
