/*
 * Decides from four environment values whether a window could open, without trying to open one.
 */
#include "platform/video/DisplayCheck.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A variable that is set but empty counts as unset.
bool isSet(const char* value) {
    return value && *value;
}

} // namespace

bool displayExpected(const char* video, const char* display, const char* waylandDisplay,
                     const char* sdlDriver) {
    // Needs no screen, so this answers before the display variables are looked at.
    if (video && std::strcmp(video, "headless") == 0) return true;
    return isSet(display) || isSet(waylandDisplay) || isSet(sdlDriver);
}

bool displayExpected() {
    return displayExpected(std::getenv("SELVANECX_VIDEO"), std::getenv("DISPLAY"),
                           std::getenv("WAYLAND_DISPLAY"), std::getenv("SDL_VIDEODRIVER"));
}

} // namespace platform
