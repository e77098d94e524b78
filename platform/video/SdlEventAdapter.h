#pragma once
// Turns one SDL event into the back-ends' VideoEvent. Shared by the SDL back-end and by the headless one,
// into which tests feed synthetic SDL events. The window handle is SDL's window id. Pure; any thread.

#include "platform/video/VideoEvent.h"

#include <SDL2/SDL_events.h>

namespace platform {

// False for events the window layer has no use for (and for keys it does not know). keyboardMod is the
// SDL_Keymod state for events that do not carry one (mouse events).
bool videoEventFromSdl(const SDL_Event& sdl, uint16_t keyboardMod, VideoEvent& out);

// The VideoMouseButton bit of an SDL button number; 0 for the others.
uint32_t mouseButtonFromSdl(int sdlButton);

} // namespace platform
