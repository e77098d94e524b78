/*
 * Keeps a set of picture properties in step with the picture that uses them. info_ is the lasting
 * copy: the setters write it first and then the loaded picture, if there is one, and setObject
 * copies it onto a newly loaded picture. Properties set while no picture is loaded therefore take
 * effect at the next load.
 */
#include "xgl/src/PictureMapEntry.h"

bool PictureMapEntry::read(BinaryStream& stream) {
    // Cleared before the record is read, so even a failed read ends detection. Left on, it would
    // let the next load replace the recorded transparency with the one found in the pixels.
    detectTransparency_ = false;
    return info_.read(stream);
}

bool PictureMapEntry::write(BinaryStream& stream) {
    return info_.write(stream);
}

void PictureMapEntry::setObject(std::unique_ptr<Picture> picture) {
    // A null picture skips the properties and goes straight to the base. They are set before the
    // move, after which picture is empty.
    if (picture) {
        picture->setTransparent(info_.isTransparent());
        picture->setFrameLayout(info_.frameLayout());
        picture->setFrameCount(info_.frameCount());
        picture->setTopBottomBorders((info_.borderFlags() & PictureInfo::topBottomBorders) != 0);
        picture->setLeftRightBorders((info_.borderFlags() & PictureInfo::leftRightBorders) != 0);
        picture->setTopBorder(info_.topBorder());
        picture->setBottomBorder(info_.bottomBorder());
        picture->setLeftBorder(info_.leftBorder());
        picture->setRightBorder(info_.rightBorder());
    }
    ObjectCacheEntry<Picture>::setObject(std::move(picture));
}

void PictureMapEntry::setTransparent(bool on) {
    info_.setTransparent(on);
    if (object()) object()->setTransparent(on);
}

void PictureMapEntry::setFrameLayout(int32_t layout) {
    info_.setFrameLayout(layout);
    if (object()) object()->setFrameLayout(layout);
}

void PictureMapEntry::setFrameCount(int32_t count) {
    info_.setFrameCount(count);
    if (object()) object()->setFrameCount(count);
}

void PictureMapEntry::setTopBottomBorders(bool on) {
    info_.setTopBottomBorders(on);
    if (object()) object()->setTopBottomBorders(on);
}

void PictureMapEntry::setLeftRightBorders(bool on) {
    info_.setLeftRightBorders(on);
    if (object()) object()->setLeftRightBorders(on);
}

void PictureMapEntry::setTopBorder(int32_t size) {
    info_.setTopBorder(size);
    if (object()) object()->setTopBorder(size);
}

void PictureMapEntry::setBottomBorder(int32_t size) {
    info_.setBottomBorder(size);
    if (object()) object()->setBottomBorder(size);
}

void PictureMapEntry::setLeftBorder(int32_t size) {
    info_.setLeftBorder(size);
    if (object()) object()->setLeftBorder(size);
}

void PictureMapEntry::setRightBorder(int32_t size) {
    info_.setRightBorder(size);
    if (object()) object()->setRightBorder(size);
}
