/*
 * Stores the picture's properties as given, without range checks, and carries them through a
 * BinaryStream. The drawing code copes with odd values when it uses them. The field order in read
 * and write must stay the same, or stored records are misread.
 */
#include "uia/src/PictureInfo.h"

void PictureInfo::setTransparent(bool transparent) {
    transparent_ = transparent;
}

void PictureInfo::setHorizontalFrames(bool horizontal) {
    layout_ = horizontal ? horizontalFrames : verticalFrames;
}

// Any value is kept; frameOrigin treats everything but verticalFrames as horizontal.
void PictureInfo::setFrameLayout(int32_t layout) {
    layout_ = layout;
}

// Below 2, drawing treats the picture as a single frame.
void PictureInfo::setFrameCount(int32_t count) {
    frameCount_ = count;
}

// Changes one bit only: the sizes stay stored, but drawTiled counts them as 0 while the bit is
// clear.
void PictureInfo::setTopBottomBorders(bool on) {
    borderFlags_ = on ? (borderFlags_ | topBottomBorders) : (borderFlags_ & ~topBottomBorders);
}

void PictureInfo::setLeftRightBorders(bool on) {
    borderFlags_ = on ? (borderFlags_ | leftRightBorders) : (borderFlags_ & ~leftRightBorders);
}

void PictureInfo::setTopBorder(int32_t size) {
    top_ = size;
}
void PictureInfo::setBottomBorder(int32_t size) {
    bottom_ = size;
}
void PictureInfo::setLeftBorder(int32_t size) {
    left_ = size;
}
void PictureInfo::setRightBorder(int32_t size) {
    right_ = size;
}

bool PictureInfo::read(BinaryStream& stream) {
    stream.readUInt32(); // the version tells nothing yet: there is only one
    PictureInfo record;
    record.transparent_ = stream.readUInt8() != 0;
    record.layout_ = stream.readInt32();
    record.frameCount_ = stream.readInt32();
    record.borderFlags_ = stream.readInt32();
    record.top_ = stream.readInt32();
    record.bottom_ = stream.readInt32();
    record.left_ = stream.readInt32();
    record.right_ = stream.readInt32();
    // One check after the last field is enough, as the values have gone only into the local record
    // so far.
    if (!stream.isGood()) return false;
    PictureInfo::operator=(record); // the base part only: a Picture keeps its pixels
    return true;
}

bool PictureInfo::write(BinaryStream& stream) {
    stream.writeUInt32(recordVersion);
    stream.writeBool(transparent_);
    stream.writeInt32(layout_);
    stream.writeInt32(frameCount_);
    stream.writeInt32(borderFlags_);
    stream.writeInt32(top_);
    stream.writeInt32(bottom_);
    stream.writeInt32(left_);
    stream.writeInt32(right_);
    return stream.isGood();
}
