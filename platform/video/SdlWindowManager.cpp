/*
 * Finds out whether an X11 window manager is running by the check window it must announce. The
 * root window's property names that window, and the window's own property must name itself; a
 * leftover root property alone does not count. windowManagerRuns gets the display from SDL and
 * answers true wherever the question does not apply.
 */
#include "platform/video/SdlWindowManager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// The window named by a window's _NET_SUPPORTING_WM_CHECK property, or 0.
::Window checkWindowOf(Display* display, ::Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    ::Window named = 0;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib returns format 32 data as an array of longs, whatever their size, so it can be read
        // as a ::Window.
        if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<::Window*>(data);
        XFree(data);
    }
    return named;
}

// A check window left behind by a window manager that has ended is gone: the error is the answer.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

bool windowManagerAnnounced(Display* display) {
    if (!display) return false;
    // True means the atom is only looked up: if nobody has created it, no window manager can have
    // set the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    // The error handler is process-wide and X errors arrive late. This sync delivers errors of
    // earlier requests to the old handler; the one below collects those of the two queries before
    // it is restored.
    XSync(display, False);
    auto previous = XSetErrorHandler(ignoreErrors);
    const ::Window named = checkWindowOf(display, DefaultRootWindow(display), check);
    const bool runs = named != 0 && checkWindowOf(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}

bool windowManagerRuns(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in beforehand and fails without it.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return true;
    if (info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    return !display || windowManagerAnnounced(display);
}

} // namespace platform
