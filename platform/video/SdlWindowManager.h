#pragma once
// Whether a window manager looks after an SDL window: on X11 without one (a bare X server, Xvfb), a request
// for full screen is taken without anything acting on it, so the window must be placed and sized by the
// program itself. GUI thread (SDL's display connection).

struct SDL_Window;
typedef struct _XDisplay Display;

namespace platform {

// True when the window's X display has a window manager that announced itself (its check window names
// itself), and for display systems that are never without one; false on X11 without one.
bool windowManagerRuns(SDL_Window* window);
// The same question asked of an X display connection: a window manager's check window on the root window
// that names itself.
bool windowManagerAnnounced(Display* display);

} // namespace platform
