#pragma once
// The paint bookkeeping both back-ends keep per window: the area waiting for a paint, the area of the paint
// under way, and the clipping of a blit to a picture and a client area. GUI thread only.

#include "platform/video/VideoRect.h"

#include <cstdint>

namespace platform {

struct WindowPaintState {
    VideoRect dirty;    // waits for the next Paint event
    VideoRect painting; // handed out with the last Paint event

    // Adds a rectangle (null: the whole client area), clipped to the client area.
    void invalidate(const VideoRect* rect, int clientWidth, int clientHeight);
    // Moves the waiting area into the paint under way; false when nothing waits.
    bool takePaint(VideoRect& rect);
};

// One clipped copy: a width x height block from (srcX, srcY) of the picture to (destX, destY) of the client.
struct BlitArea {
    int srcX = 0;
    int srcY = 0;
    int destX = 0;
    int destY = 0;
    int width = 0;
    int height = 0;
};

// Clips srcRect to the picture and the copy to the client area; false when nothing is left or the picture
// description is unusable (null pixels, a stride below the width, negative sizes).
bool clipBlit(const uint32_t* pixels, int pictureWidth, int pictureHeight, int strideInPixels, int destX,
              int destY, const VideoRect& srcRect, int clientWidth, int clientHeight, BlitArea& area);

} // namespace platform
