/*
 * Keeps a background record of a kind, a colour and a picture reference, moves it to and from a
 * stream, and draws it as a plain fill, a single picture frame or a tiled picture. The kind
 * decides which of the other fields count. An unknown kind, or a picture kind whose picture is not
 * there, draws nothing and reports itself transparent, so the two answers agree.
 */
#include "xgl/src/Background.h"

#include "xgl/src/Clamp32.h"

#include "gp/src/Common/BinaryStream.h"
#include "uia/src/Picture.h"

#include <algorithm>

// Reads the fields in the order write() puts them out. Both version numbers are skipped, so every
// version is read alike. Fields are overwritten as they come, and a false result can leave them
// partly changed.
bool Background::read(BinaryStream& stream) {
    stream.readInt32(); // version
    kind_ = stream.readInt32();
    colour_ = stream.readUInt32();
    stream.readInt32(); // picture reference version
    picture_.setId(stream.readInt32(), nullptr, false);
    return stream.isGood();
}

bool Background::write(BinaryStream& stream) {
    stream.writeInt32(recordVersion);
    stream.writeInt32(kind_);
    stream.writeUInt32(colour_);
    stream.writeInt32(1);
    stream.writeInt32(picture_.id());
    return stream.isGood();
}

bool Background::isTransparent() const {
    switch (kind_) {
    case KindColour:
        // The top byte is alpha, and only 0xFF is opaque: 0x80FFFFFF counts as transparent.
        return (colour_ >> 24) < 0xFF;
    case KindFrame:
    case KindTiled:
        return !picture_.object() || picture_.object()->isTransparent();
    default:
        return true;
    }
}

// Keeps the top left corner and sets the size from the picture frame: left 10 and width 64 give
// right 74. A tiled picture with borders on an axis keeps the caller's size on that axis.
void Background::fitRect(Rect& rect) const {
    const Picture* picture = picture_.object();
    if (!picture || (kind_ != KindFrame && kind_ != KindTiled)) return;
    // Capped before the cast, since a larger unsigned value would turn negative.
    const int32_t frameWidth = static_cast<int32_t>(std::min<uint32_t>(picture->frameWidth(), INT32_MAX));
    const int32_t frameHeight = static_cast<int32_t>(std::min<uint32_t>(picture->frameHeight(), INT32_MAX));
    const bool tiled = kind_ == KindTiled;
    if (!tiled || (picture->borderFlags() & PictureInfo::leftRightBorders) == 0)
        rect.right = clamp32(int64_t{rect.left} + frameWidth);
    if (!tiled || (picture->borderFlags() & PictureInfo::topBottomBorders) == 0)
        rect.bottom = clamp32(int64_t{rect.top} + frameHeight);
}

void Background::draw(Picture& destination, const Rect& rect, int32_t frame, const Rect& clip) const {
    const Picture* picture = picture_.object();
    switch (kind_) {
    case KindColour:
        // Only the clip bounds the fill; rect is not consulted.
        destination.fillArea(clip.left, clip.top, clip.width(), clip.height(), colour_);
        return;
    case KindFrame: {
        if (!picture) return;
        if (clip == rect) {
            destination.drawFrame(rect.left, rect.top, *picture, frame, nullptr);
            return;
        }
        // The part of the frame under the clip, drawn where it lies when the frame is drawn whole. The
        // source rectangle must stay inside the frame: Picture does not clip it.
        Rect part;
        if (!intersectRects(clip, rect, part)) return;
        const Rect frameArea{0, 0, static_cast<int32_t>(std::min<uint32_t>(picture->frameWidth(), INT32_MAX)),
                             static_cast<int32_t>(std::min<uint32_t>(picture->frameHeight(), INT32_MAX))};
        // The clipped part in frame coordinates: with rect.left 100 and a clip from 110, the
        // source starts at 10 and is drawn at 100 + 10. The differences are taken in 64 bits
        // because two int32 edges can lie further apart than int32 holds.
        const Rect wanted{clamp32(int64_t{part.left} - rect.left), clamp32(int64_t{part.top} - rect.top),
                          clamp32(int64_t{part.right} - rect.left), clamp32(int64_t{part.bottom} - rect.top)};
        Rect source;
        if (!intersectRects(wanted, frameArea, source)) return;
        destination.drawFrame(clamp32(int64_t{rect.left} + source.left),
                              clamp32(int64_t{rect.top} + source.top), *picture, frame, &source);
        return;
    }
    case KindTiled:
        if (picture) destination.drawTiled(rect, *picture, frame, &clip);
        return;
    default:
        return;
    }
}

// Returns whether the value changed, so setting the same kind again reports false.
bool Background::setKind(int32_t kind) {
    if (kind == kind_) return false;
    kind_ = kind;
    return true;
}

bool Background::setColour(uint32_t colour) {
    if (colour == colour_) return false;
    colour_ = colour;
    return true;
}
