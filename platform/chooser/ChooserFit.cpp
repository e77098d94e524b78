/*
 * Finds the top-level X11 window of a child process and, once it is on show, moves and shrinks it
 * into a given area. The constructor opens an X connection of its own, and step() is then called
 * repeatedly. Each call walks the children of the root window and compares their _NET_WM_PID with
 * the child's id; the first visible match is passed through fitWindowIntoArea. The done_ flag ends
 * the work for good, whether a window was handled, the tries ran out or no display could be
 * opened.
 */
#include "platform/chooser/ChooserFit.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

// For example, a 1096 x 822 window at 0,0 in a 1280 x 800 area with margin 16 has room for 1248 x
// 768. It keeps its width, is cut to 768 high and goes to left 92, top 16. An empty window or area
// gives the window back unchanged.
VideoRect fitWindowIntoArea(const VideoRect& window, const VideoRect& area, int margin) {
    if (area.empty() || window.empty()) return window;
    // At least one pixel is kept when the margins use up the area: 20 pixels with margin 16 would
    // otherwise give -12.
    const int roomWidth = std::max(1, area.width() - 2 * margin);
    const int roomHeight = std::max(1, area.height() - 2 * margin);
    const bool inside = window.left >= area.left && window.top >= area.top && window.right <= area.right &&
                        window.bottom <= area.bottom;
    if (inside && window.width() <= roomWidth + 2 * margin && window.height() <= roomHeight + 2 * margin)
        return window;
    const int width = std::min(window.width(), roomWidth);
    const int height = std::min(window.height(), roomHeight);
    const int left = area.left + (area.width() - width) / 2;
    const int top = area.top + (area.height() - height) / 2;
    return VideoRect{left, top, left + width, top + height};
}

namespace {

constexpr int fitMargin = 16;
// About ten seconds of looking (the wait runs every few milliseconds): a chooser that never shows a window
// of its own is left alone.
constexpr int maxTries = 4000;

Display* displayOf(void* display) {
    return static_cast<Display*>(display);
}

// The process that made the window, as the toolkits of X11 programs tell it; -1 when not told.
long windowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands over format 32 items as C longs, even where a long has 64 bits, so the data
        // must be read through a long pointer.
        if (type == XA_CARDINAL && format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// X errors about a window that went away meanwhile are expected here, not fatal.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

ChooserFit::ChooserFit(pid_t child, const VideoRect& area) : child_(child), area_(area) {
    const char* name = std::getenv("DISPLAY");
    if (name && *name) display_ = XOpenDisplay(name);
    // Without a display every later step() returns at once.
    done_ = display_ == nullptr;
}

ChooserFit::~ChooserFit() {
    if (display_) XCloseDisplay(displayOf(display_));
}

void ChooserFit::step() {
    if (done_) return;
    if (++tries_ > maxTries) {
        done_ = true;
        return;
    }
    Display* display = displayOf(display_);
    // The error handler belongs to the whole process, so it is replaced only for the length of
    // this step.
    auto previous = XSetErrorHandler(ignoreErrors);
    // True asks only for an atom that already exists. None means that no client has made it yet,
    // so no window can carry the property and the search waits for a later step.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    const Window root = DefaultRootWindow(display);
    Window rootBack = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (pidAtom != None && XQueryTree(display, root, &rootBack, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !done_; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
                attributes.override_redirect)
                continue;
            if (windowPid(display, children[i], pidAtom) != static_cast<long>(child_)) continue;
            VideoRect area = area_;
            if (area.empty()) area = VideoRect{0, 0, DisplayWidth(display, DefaultScreen(display)),
                                               DisplayHeight(display, DefaultScreen(display))};
            // The window is a child of the root, so its position is already in screen coordinates.
            const VideoRect now{attributes.x, attributes.y, attributes.x + attributes.width,
                                attributes.y + attributes.height};
            const VideoRect fitted = fitWindowIntoArea(now, area, fitMargin);
            if (fitted.left != now.left || fitted.top != now.top || fitted.right != now.right ||
                fitted.bottom != now.bottom)
                XMoveResizeWindow(display, children[i], fitted.left, fitted.top,
                                  static_cast<unsigned>(fitted.width()), static_cast<unsigned>(fitted.height()));
            // Set for a window that already fitted too, so one the user moves later is not pulled
            // back.
            done_ = true;
        }
        if (children) XFree(children);
    }
    // Errors arrive asynchronously. The sync brings in those of the requests above while they are
    // still ignored; restoring the handler first would pass them to the previous one.
    XSync(display, False);
    XSetErrorHandler(previous);
}

} // namespace platform
