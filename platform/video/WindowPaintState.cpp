/*
 * Gathers the invalidated areas of a window into one bounding rectangle until takePaint hands it
 * out, and clips blits to the picture and the client area. Since takePaint empties dirty, an
 * invalidation during a paint is kept for the next one.
 */
#include "platform/video/WindowPaintState.h"

#include <algorithm>

namespace platform {

void WindowPaintState::invalidate(const VideoRect* rect, int clientWidth, int clientHeight) {
    VideoRect client{0, 0, clientWidth, clientHeight};
    VideoRect area = rect ? intersectRect(*rect, client) : client;
    dirty = unionRect(dirty, area);
}

bool WindowPaintState::takePaint(VideoRect& rect) {
    if (dirty.empty()) return false;
    rect = dirty;
    painting = dirty;
    dirty = {};
    return true;
}

bool clipBlit(const uint32_t* pixels, int pictureWidth, int pictureHeight, int strideInPixels, int destX,
              int destY, const VideoRect& srcRect, int clientWidth, int clientHeight, BlitArea& area) {
    if (!pixels || pictureWidth <= 0 || pictureHeight <= 0 || strideInPixels < pictureWidth) return false;
    // 64-bit arithmetic: outside callers may pass any int.
    int64_t sx = std::max<int64_t>(srcRect.left, 0);
    int64_t sy = std::max<int64_t>(srcRect.top, 0);
    int64_t ex = std::min<int64_t>(srcRect.right, pictureWidth);
    int64_t ey = std::min<int64_t>(srcRect.bottom, pictureHeight);
    // Cutting the source at its left or top moves the target equally, so pixels keep their place:
    // srcRect.left -5 with destX 10 gives sx 0 and dx 15.
    int64_t dx = int64_t{destX} + (sx - srcRect.left);
    int64_t dy = int64_t{destY} + (sy - srcRect.top);
    // A target left of the client area skips source pixels instead: dx -4 raises sx by 4.
    if (dx < 0) sx -= dx, dx = 0;
    if (dy < 0) sy -= dy, dy = 0;
    // With dx beyond the client width the bracket is negative, ex falls below sx and the test
    // below rejects the copy.
    ex = std::min<int64_t>(ex, sx + (clientWidth - dx));
    ey = std::min<int64_t>(ey, sy + (clientHeight - dy));
    if (ex <= sx || ey <= sy) return false;
    area = {static_cast<int>(sx), static_cast<int>(sy),      static_cast<int>(dx),
            static_cast<int>(dy), static_cast<int>(ex - sx), static_cast<int>(ey - sy)};
    return true;
}

} // namespace platform
