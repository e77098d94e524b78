#pragma once
// Values of top-level window geometry and of the pointer that the back-ends share: the show state, the frame
// around the client area, the placement with the normal (restored) rectangle, and the system cursors.

#include "platform/video/VideoRect.h"

namespace platform {

enum class VideoShowState { Normal, Maximized, Minimized };

// The frame's thickness on each side of the client area (all 0 for a borderless window or without a window
// manager).
struct VideoInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct VideoPlacement {
    VideoShowState state = VideoShowState::Normal;
    VideoRect normal; // the outer rectangle (frame included) the window has when restored
    int x = 0;        // the outer top-left corner now
    int y = 0;
};

enum class VideoCursor { Arrow, Cross, Hand, IBeam, No, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE, Wait };
constexpr int kVideoCursorCount = 11;

} // namespace platform
