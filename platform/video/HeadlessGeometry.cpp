/*
 * Simulates the desktop's window geometry by changing the numbers kept for each window. Position
 * is stored as the outer top-left corner and size as the client area, so outerRect adds the frame
 * insets and the setters that take outer rectangles subtract them. Size changes go through resize,
 * which keeps the pixel buffer in step with the size. The normal rectangle is saved when a window
 * leaves the normal state and used again when it returns.
 */
#include "platform/video/HeadlessVideo.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int maxWindowSide = 16384;

} // namespace

VideoRect HeadlessVideo::outerRect(const Window& w) const {
    VideoInsets in = insetsOf(w);
    return {w.x, w.y, w.x + in.left + w.width + in.right, w.y + in.top + w.height + in.bottom};
}

// Takes a client size, not an outer one. An unchanged size returns early and keeps the picture and
// any pending paint.
void HeadlessVideo::resize(Window& w, int width, int height) {
    width = std::clamp(width, 1, maxWindowSide);
    height = std::clamp(height, 1, maxWindowSide);
    if (width == w.width && height == w.height) return;
    w.width = width;
    w.height = height;
    // The old picture is dropped for opaque black, because its row length no longer fits. The old
    // dirty area goes too, since it may reach outside the new size, and the new area is then
    // invalidated.
    w.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    w.paint.dirty = {};
    w.paint.invalidate(nullptr, width, height);
}

bool HeadlessVideo::placement(WindowHandle window, VideoPlacement& out) const {
    const Window* w = find(window);
    if (!w) return false;
    out.state = w->state;
    // The stored rectangle is out of date while the window is normal, as moves and resizes do not
    // touch it, so it is worked out afresh.
    out.normal = w->state == VideoShowState::Normal ? outerRect(*w) : w->normal;
    out.x = w->x;
    out.y = w->y;
    return true;
}

VideoInsets HeadlessVideo::frameInsets(WindowHandle window) const {
    const Window* w = find(window);
    return w ? insetsOf(*w) : VideoInsets{};
}

void HeadlessVideo::moveWindow(WindowHandle window, int x, int y) {
    Window* w = find(window);
    if (!w || w->state != VideoShowState::Normal) return;
    w->x = x;
    w->y = y;
}

void HeadlessVideo::resizeClient(WindowHandle window, int width, int height) {
    Window* w = find(window);
    if (w && w->state == VideoShowState::Normal) resize(*w, width, height);
}

void HeadlessVideo::setNormalRect(WindowHandle window, const VideoRect& outer) {
    Window* w = find(window);
    if (!w) return;
    // A maximised or minimised window only remembers the rectangle; setShowState applies it on the
    // return to normal.
    if (w->state != VideoShowState::Normal) {
        w->normal = outer;
        return;
    }
    VideoInsets in = insetsOf(*w);
    w->x = outer.left;
    w->y = outer.top;
    resize(*w, outer.width() - in.left - in.right, outer.height() - in.top - in.bottom);
}

// As on the designed-for desktop: maximised, the side and bottom frame hang over the work area's edges and
// the caption stays inside; minimised, the window sits off screen.
void HeadlessVideo::setShowState(WindowHandle window, VideoShowState state) {
    Window* w = find(window);
    if (!w || w->state == state) return;
    // Must run before the state and position change. Going from maximised to minimised skips it,
    // so the rectangle from before the maximising survives.
    if (w->state == VideoShowState::Normal) w->normal = outerRect(*w);
    w->state = state;
    VideoInsets in = insetsOf(*w);
    if (state == VideoShowState::Maximized) {
        // With insets of 8 at the sides and bottom, 31 on top, and a 1920 by 1080 work area at the
        // origin, the window goes to (-8, -8) with a 1920 by 1057 client, which ends exactly at
        // 1080.
        w->x = workArea_.left - in.left;
        w->y = workArea_.top - in.bottom;
        resize(*w, workArea_.width(), workArea_.height() - in.top + in.bottom);
    } else if (state == VideoShowState::Minimized) {
        w->x = -32000;
        w->y = -32000;
    } else {
        w->x = w->normal.left;
        w->y = w->normal.top;
        resize(*w, w->normal.width() - in.left - in.right, w->normal.height() - in.top - in.bottom);
    }
}

void HeadlessVideo::focusWindow(WindowHandle window) {
    if (find(window)) focused_ = window;
}

void HeadlessVideo::raiseWindow(WindowHandle window) {
    if (find(window)) topWindow_ = window;
}

void HeadlessVideo::setWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height) {
    Window* w = find(window);
    if (w && pixels && width > 0 && height > 0) w->icon = true;
}

bool HeadlessVideo::hasIcon(WindowHandle window) const {
    const Window* w = find(window);
    return w && w->icon;
}

bool HeadlessVideo::globalMousePosition(int& x, int& y) const {
    x = mouseX_;
    y = mouseY_;
    return true;
}

// The simulated display switches to any mode asked for; the window loses its frame and covers it.
bool HeadlessVideo::setFullscreen(WindowHandle window, bool on, int width, int height) {
    Window* w = find(window);
    if (!w) return false;
    if (!on) {
        // Turning it off for a window that does not hold the screen changes nothing and still
        // succeeds.
        if (fullscreenWindow_ != window) return true;
        fullscreenWindow_ = kNoWindow;
        // An empty mode makes displayMode report the desktop again. Position and size stay as full
        // screen left them.
        displayMode_ = VideoRect{};
        w->framed = true;
        return true;
    }
    if (width <= 0 || height <= 0) return false;
    fullscreenWindow_ = window;
    displayMode_ = VideoRect{0, 0, width, height};
    w->framed = false;
    w->x = 0;
    w->y = 0;
    resize(*w, width, height);
    return true;
}

VideoRect HeadlessVideo::displayMode() const {
    return displayMode_.empty() ? desktop_ : displayMode_;
}

bool HeadlessVideo::isFullscreen(WindowHandle window) const {
    return window != kNoWindow && fullscreenWindow_ == window;
}

} // namespace platform
