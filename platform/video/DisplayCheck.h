#pragma once
// Whether the window back-end can be expected to find a screen before it is started: the headless back-end
// always does; SDL needs a display named by DISPLAY or WAYLAND_DISPLAY, or a video driver chosen with
// SDL_VIDEODRIVER. Lets the program say in one line why it cannot open its window. Any thread.

namespace platform {

bool displayExpected();
// The same from the given environment values (null when unset).
bool displayExpected(const char* video, const char* display, const char* waylandDisplay,
                     const char* sdlDriver);

} // namespace platform
