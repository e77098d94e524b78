#pragma once
// The X server's own view of the program's windows, for the tests on a real X display: where the server
// keeps a top-level window, whether a window manager runs, what the whole screen shows, and clicks made
// through the server's test extension (routed as a real mouse's). Each call opens its own connection to
// the display named by DISPLAY, so the answers never come from the program's SDL. GUI thread of the test.

#include "platform/video/VideoBackend.h"

#include <cstdint>
#include <vector>

struct XServerGeometry {
    int x = 0, y = 0; // the window's top-left corner on the screen
    int width = 0, height = 0;
};

// The geometry the server gives the program's top-level window (an SDL window id); false when it has none.
bool xWindowGeometry(platform::WindowHandle window, XServerGeometry& out);
// True when a window manager has announced itself on the display's root window.
bool xWindowManagerRuns();
// The whole screen as 0xAARRGGBB pixels, rows top-down.
bool xScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height);
// A left click at a screen point; false without the test extension.
bool xClick(int x, int y);
