/*
 * Union and intersection of rectangles; when the result is empty, both return the all-zero
 * rectangle instead of leftover or inverted coordinates.
 */
#include "platform/video/VideoRect.h"

#include <algorithm>

namespace platform {

VideoRect unionRect(const VideoRect& a, const VideoRect& b) {
    if (a.empty()) return b.empty() ? VideoRect{} : b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

VideoRect intersectRect(const VideoRect& a, const VideoRect& b) {
    VideoRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other arrive here inverted: 0..10 and 20..30 give 20..10.
    return r.empty() ? VideoRect{} : r;
}

} // namespace platform
