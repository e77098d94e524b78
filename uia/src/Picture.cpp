/*
 * Manages a picture's pixel block, size, drawing origin and clip rectangle. setSize gets room from
 * allocate, which may reuse the block, and then resets origin and clip. The clip set by
 * setClipRect is relative to the origin, so setOrigin has to shift it, and clipToArea cuts
 * rectangles against it.
 */
#include "uia/src/Picture.h"

#include "gp/src/Common/SystemInfo.h"
#include "uia/src/PictureCoordinates.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

// The allocation size has always been a 32-bit count of bytes, and coordinates are 32-bit numbers.
constexpr uint64_t maxPictureBytes = std::numeric_limits<int32_t>::max();
constexpr uint64_t maxPictureSide = std::numeric_limits<int32_t>::max();

// Bytes for width x height pixels, or false when that is beyond what a picture may hold.
bool pictureBytes(uint32_t width, uint32_t height, size_t& bytes) {
    if (width > maxPictureSide || height > maxPictureSide) return false;
    // Dividing the limit avoids an overflowing product: at height 30000 the widest picture is
    // 17895 pixels, so 20000 is refused. Height 0 skips the division and needs no bytes.
    if (height != 0 && width > maxPictureBytes / 4 / height) return false;
    bytes = static_cast<size_t>(uint64_t{width} * height * 4);
    return true;
}

} // namespace

Picture::Picture() : kernels_(&selectPictureKernels(systemInfo().cpuFeatures)) {}

Picture::~Picture() = default;

void Picture::freePixels() {
    block_.reset();
    pixels_ = nullptr;
    allocationSize_ = 0;
    width_ = 0;
    height_ = 0;
    // A clip rectangle of the old size would let the clipped primitives reach into no memory at all.
    clip_ = Rect{};
}

bool Picture::allocate(uint32_t width, uint32_t height, bool shrink) {
    size_t needed = 0;
    if (!pictureBytes(width, height, needed)) {
        freePixels();
        return false;
    }
    // A block of 40000 bytes (100 x 100) also serves 50 x 50 unless shrink is set; allocationSize_
    // then stays 40000.
    if (allocationSize_ == needed || (allocationSize_ > needed && !shrink)) return true;
    // The old block goes before the new one is requested, so both never exist together; if the
    // request fails, the picture is left empty.
    freePixels();
    if (needed == 0) return true;
    block_.reset(new (std::nothrow) uint32_t[needed / 4]);
    if (!block_) return false;
    pixels_ = block_.get();
    allocationSize_ = needed;
    return true;
}

bool Picture::setSize(uint32_t width, uint32_t height, bool shrink) {
    if (!allocate(width, height, shrink)) return false;
    width_ = width;
    height_ = height;
    origin_ = Point{};
    resetClip();
    return true;
}

uint32_t Picture::frameWidth() const {
    if (frameLayout() == verticalFrames) return width_;
    // A frame count of 0 is taken as one frame, which keeps the division defined.
    const uint32_t count = frameCount() == 0 ? 1 : static_cast<uint32_t>(frameCount());
    return width_ / count;
}

uint32_t Picture::frameHeight() const {
    if (frameLayout() != verticalFrames) return height_;
    const uint32_t count = frameCount() == 0 ? 1 : static_cast<uint32_t>(frameCount());
    return height_ / count;
}

void Picture::flipVertical() {
    // Of 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays. At height 0 bottom wraps
    // around, but the loop body never runs.
    for (uint32_t top = 0, bottom = height_ - 1; top < height_ / 2; ++top, --bottom) {
        uint32_t* upper = pixels_ + size_t{top} * width_;
        std::swap_ranges(upper, upper + width_, pixels_ + size_t{bottom} * width_);
    }
}

void Picture::setOrigin(Point origin) {
    if (!clipping_) {
        origin_ = origin;
        return;
    }
    // The clip rectangle keeps covering the same pixels.
    const int64_t shiftX = int64_t{origin_.x} - origin.x;
    const int64_t shiftY = int64_t{origin_.y} - origin.y;
    // A pixel is origin plus coordinate: moving the origin from 0 to 10 turns a clip edge at 20
    // into 10, still pixel 20.
    const Rect moved{addClamped(clip_.left, shiftX), addClamped(clip_.top, shiftY),
                     addClamped(clip_.right, shiftX), addClamped(clip_.bottom, shiftY)};
    // The new origin must be in place before setClipRect, which computes the visible area from it.
    origin_ = origin;
    setClipRect(moved);
}

void Picture::setClipRect(const Rect& rect) {
    clipping_ = true;
    // These are the picture's bounds seen from the origin: at width 100, origin -30 gives 30 to
    // 130 and origin 10 gives 0 to 90. The 64-bit arithmetic keeps the negation of the lowest
    // int32 from overflowing.
    const Rect visible{clampToInt32(std::max<int64_t>(0, -int64_t{origin_.x})),
                       clampToInt32(std::max<int64_t>(0, -int64_t{origin_.y})),
                       clampToInt32(int64_t{width_} - origin_.x), clampToInt32(int64_t{height_} - origin_.y)};
    // Without overlap the clip becomes empty while clipping stays on.
    if (!intersectRects(rect, visible, clip_)) clip_ = Rect{};
}

void Picture::resetClip() {
    clip_ = Rect{0, 0, static_cast<int32_t>(width_), static_cast<int32_t>(height_)};
    clipping_ = false;
}

bool Picture::clipToArea(Rect& rect, int32_t& dx, int32_t& dy) const {
    dx = 0;
    dy = 0;
    // A rectangle may arrive with its edges swapped; it is put in order for the intersection and
    // handed back in its original direction.
    const bool reversedX = rect.right < rect.left;
    const bool reversedY = rect.bottom < rect.top;
    if (reversedX) std::swap(rect.left, rect.right);
    if (reversedY) std::swap(rect.top, rect.bottom);
    Rect common;
    if (!intersectRects(rect, clip_, common)) {
        rect = Rect{};
        return false;
    }
    // The shifts are taken from the ordered edges: left 5 cut to a clip starting at 12 gives dx
    // -7.
    dx = clampToInt32(int64_t{rect.left} - common.left);
    dy = clampToInt32(int64_t{rect.top} - common.top);
    rect = common;
    if (reversedX) std::swap(rect.left, rect.right);
    if (reversedY) std::swap(rect.top, rect.bottom);
    return true;
}
