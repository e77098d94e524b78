/*
 * Queries the X server over short-lived Xlib connections, each closed when its scope ends. SDL is
 * asked only for the X id of a window; position, size and screen contents are then read from the
 * server with that id or the root window. Geometry, screen and click calls return false when the
 * display cannot be opened.
 */
#include "XServerView.h"

#include "platform/video/SdlWindowManager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace {

// Owns one display connection. get() is null when opening failed, so callers test it before use.
// Copying is deleted because two owners would close the same display twice.
class Connection {
public:
    Connection() : display_(XOpenDisplay(nullptr)) {}
    ~Connection() {
        if (display_) XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Display* get() const { return display_; }

private:
    Display* display_;
};

// The X window of an SDL window, as SDL made it.
::Window xWindowOf(platform::WindowHandle handle) {
    SDL_Window* window = SDL_GetWindowFromID(handle);
    if (!window) return 0;
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure; left unset, the query
    // fails.
    SDL_VERSION(&info.version);
    // The window data is a union, so its x11 member has meaning only under the X11 subsystem.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

} // namespace

bool xWindowGeometry(platform::WindowHandle handle, XServerGeometry& out) {
    const ::Window window = xWindowOf(handle);
    Connection connection;
    Display* display = connection.get();
    if (!window || !display) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own (0, 0) to the root gives the screen position.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return false;
    out = {x, y, attributes.width, attributes.height};
    return true;
}

bool xWindowManagerRuns() {
    Connection connection;
    return platform::windowManagerAnnounced(connection.get());
}

bool xScreenPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    Connection connection;
    Display* display = connection.get();
    if (!display) return false;
    const ::Window root = DefaultRootWindow(display);
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XImage* image = XGetImage(display, root, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    pixels.resize(size_t(width) * size_t(height));
    // Keeps the low 24 bits of each pixel and forces the alpha to opaque: 0x00123456 becomes
    // 0xFF123456.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return true;
}

bool xClick(int x, int y) {
    // The test extension's library is part of every X installation, its headers are not: loaded by name.
    void* library = dlopen("libXtst.so.6", RTLD_NOW);
    if (!library) return false;
    auto motion = reinterpret_cast<int (*)(Display*, int, int, int, unsigned long)>(
        dlsym(library, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<int (*)(Display*, unsigned, int, unsigned long)>(
        dlsym(library, "XTestFakeButtonEvent"));
    bool done = false;
    {
        // The inner block closes the connection before dlclose, while extension code that Xlib may
        // call on closing is still loaded.
        Connection connection;
        if (motion && button && connection.get()) {
            // Screen -1 means the one the pointer is on. The move comes first because a button
            // event carries no position.
            motion(connection.get(), -1, x, y, 0);
            button(connection.get(), 1, True, 0);
            button(connection.get(), 1, False, 0);
            // Sends the queued requests and waits until the server has processed them, not until
            // the program has handled the click.
            XSync(connection.get(), False);
            done = true;
        }
    }
    dlclose(library);
    return done;
}
