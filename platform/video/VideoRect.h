#pragma once
// A rectangle in window client pixels, right and bottom exclusive (the shape the window layer's callers use).

namespace platform {

struct VideoRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The smallest rectangle holding both; an empty one counts as nothing.
VideoRect unionRect(const VideoRect& a, const VideoRect& b);
// The common part; empty when they do not meet.
VideoRect intersectRect(const VideoRect& a, const VideoRect& b);

} // namespace platform
