/*
 * Carries out window geometry, cursors, file drops and full screen through SDL. SDL places windows
 * by their client area while the callers' rectangles include the frame, so positions are converted
 * with frameInsets in both directions. The show state is read from SDL's flags each time, but the
 * normal rectangle is kept here: recordNormal refreshes it after moves and resizes, and
 * setShowState puts it back on restoring. Dropped files gather over several SDL events before one
 * Drop event reports them.
 */
#include "platform/video/SdlVideo.h"

#include "platform/video/SdlWindowManager.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Limit for the client sides that resizeClient and setNormalRect ask for.
constexpr int maxWindowSide = 16384;

SDL_SystemCursor sdlCursor(VideoCursor cursor) {
    switch (cursor) {
    case VideoCursor::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case VideoCursor::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case VideoCursor::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case VideoCursor::No:
        return SDL_SYSTEM_CURSOR_NO;
    case VideoCursor::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case VideoCursor::SizeNESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case VideoCursor::SizeNS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case VideoCursor::SizeNWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case VideoCursor::SizeWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case VideoCursor::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    // Arrow and any value without a case of its own get the arrow.
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

} // namespace

VideoShowState SdlVideo::stateOf(const Window& w) {
    uint32_t flags = SDL_GetWindowFlags(w.window);
    // Tested first because a window can carry both flags; one minimised while maximised counts as
    // minimised.
    if (flags & SDL_WINDOW_MINIMIZED) return VideoShowState::Minimized;
    if (flags & SDL_WINDOW_MAXIMIZED) return VideoShowState::Maximized;
    return VideoShowState::Normal;
}

VideoInsets SdlVideo::frameInsets(WindowHandle window) const {
    const Window* w = find(window);
    VideoInsets in;
    // Without a window manager (Xvfb) there is no frame and SDL reports an error: zero insets then.
    if (w && SDL_GetWindowBordersSize(w->window, &in.top, &in.left, &in.bottom, &in.right) != 0) in = {};
    return in;
}

// A 640 by 480 client at (100, 100) with insets of 8 at the sides and bottom and 31 on top gives
// {92, 69, 748, 588}.
VideoRect SdlVideo::outerRect(const Window& w) const {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w.window, &x, &y);
    SDL_GetWindowSize(w.window, &width, &height);
    VideoInsets in = frameInsets(SDL_GetWindowID(w.window));
    return {x - in.left, y - in.top, x + width + in.right, y + height + in.bottom};
}

// Does nothing while the window is maximised or minimised, so that geometry never replaces the
// rectangle to return to.
void SdlVideo::recordNormal(Window& w) {
    if (stateOf(w) == VideoShowState::Normal) w.normal = outerRect(w);
}

bool SdlVideo::placement(WindowHandle window, VideoPlacement& out) const {
    const Window* w = find(window);
    if (!w) return false;
    VideoRect outer = outerRect(*w);
    out.state = stateOf(*w);
    out.normal = out.state == VideoShowState::Normal ? outer : w->normal;
    out.x = outer.left;
    out.y = outer.top;
    return true;
}

void SdlVideo::moveWindow(WindowHandle window, int x, int y) {
    Window* w = find(window);
    if (!w) return;
    VideoInsets in = frameInsets(window);
    // The given point is the outer corner, and SDL wants the client's, which lies further in by
    // the left and top insets.
    SDL_SetWindowPosition(w->window, x + in.left, y + in.top);
    recordNormal(*w);
}

void SdlVideo::resizeClient(WindowHandle window, int width, int height) {
    Window* w = find(window);
    if (!w) return;
    // SDL refuses sizes below 1, so the clamp turns such a request into the smallest window
    // instead of having it ignored.
    SDL_SetWindowSize(w->window, std::clamp(width, 1, maxWindowSide), std::clamp(height, 1, maxWindowSide));
    recordNormal(*w);
}

void SdlVideo::setNormalRect(WindowHandle window, const VideoRect& outer) {
    Window* w = find(window);
    if (!w) return;
    // SDL is left alone here; the rectangle is kept until setShowState brings the window back to
    // normal.
    if (stateOf(*w) != VideoShowState::Normal) {
        w->normal = outer;
        return;
    }
    VideoInsets in = frameInsets(window);
    SDL_SetWindowPosition(w->window, outer.left + in.left, outer.top + in.top);
    // An outer width of 656 with side insets of 8 each asks SDL for a 640 client. A rectangle
    // smaller than its frame ends up at 1.
    SDL_SetWindowSize(w->window, std::clamp(outer.width() - in.left - in.right, 1, maxWindowSide),
                      std::clamp(outer.height() - in.top - in.bottom, 1, maxWindowSide));
    recordNormal(*w);
}

void SdlVideo::setShowState(WindowHandle window, VideoShowState state) {
    Window* w = find(window);
    if (!w) return;
    // Read before the calls below, which can change the flags. A window that was already normal
    // keeps its present place instead of being set to the stored rectangle.
    VideoShowState was = stateOf(*w);
    if (state == VideoShowState::Maximized) SDL_MaximizeWindow(w->window);
    if (state == VideoShowState::Minimized) SDL_MinimizeWindow(w->window);
    if (state == VideoShowState::Normal) {
        SDL_RestoreWindow(w->window);
        // SDL restores to its own idea of the old size: the normal rectangle set meanwhile wins.
        if (was != VideoShowState::Normal) setNormalRect(window, w->normal);
    }
}

VideoRect SdlVideo::workArea() const {
    SDL_Rect usable{0, 0, 0, 0};
    // A fixed area stands in when SDL cannot tell, so callers get a rectangle that is not empty.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {0, 0, 640, 480};
    return {usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
}

void SdlVideo::raiseWindow(WindowHandle window) {
    if (Window* w = find(window)) SDL_RaiseWindow(w->window);
}

void SdlVideo::focusWindow(WindowHandle window) {
    Window* w = find(window);
    if (!w) return;
    // The wish is recorded for a hidden window too, but SDL is asked for the focus only when the
    // window is visible.
    focused_ = window;
    if (w->visible) SDL_SetWindowInputFocus(w->window);
}

void SdlVideo::setWindowIcon(WindowHandle window, const uint32_t* pixels, int width, int height) {
    Window* w = find(window);
    if (!w || !pixels || width <= 0 || height <= 0 || width > 1024 || height > 1024) return;
    // The surface borrows the caller's pixels, in rows of exactly width values without padding.
    // SDL copies the picture when the icon is set, so the surface can be freed at once and the
    // pixels need to last only for this call.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(w->window, icon);
    SDL_FreeSurface(icon);
}

void SdlVideo::setMouseCapture(bool on) {
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlVideo::showCursor(VideoCursor cursor) {
    int index = static_cast<int>(cursor);
    if (index < 0 || index >= kVideoCursorCount) return;
    // Each system cursor is created on first use and kept for later calls. If creation fails the
    // slot stays null, the current cursor remains and the next call tries again.
    if (!cursors_[index]) cursors_[index] = SDL_CreateSystemCursor(sdlCursor(cursor));
    if (cursors_[index]) SDL_SetCursor(cursors_[index]);
}

bool SdlVideo::globalMousePosition(int& x, int& y) const {
    SDL_GetGlobalMouseState(&x, &y);
    return true;
}

void SdlVideo::enableFileDrops(bool on) {
    // The three types are switched together because translateDrop needs the whole sequence: begin
    // empties the list, each file adds to it, complete reports it.
    SDL_EventState(SDL_DROPFILE, on ? SDL_ENABLE : SDL_DISABLE);
    SDL_EventState(SDL_DROPBEGIN, on ? SDL_ENABLE : SDL_DISABLE);
    SDL_EventState(SDL_DROPCOMPLETE, on ? SDL_ENABLE : SDL_DISABLE);
}

std::vector<std::string> SdlVideo::takeDroppedFiles() {
    // Leaves the list empty, so a second call for the same drop returns nothing.
    return std::exchange(dropped_, {});
}

// SDL drop events carry no position: the drop lands where the pointer is now.
bool SdlVideo::translateDrop(const SDL_DropEvent& drop, VideoEvent& event) {
    if (drop.type == SDL_DROPBEGIN) dropping_.clear();
    if (drop.type == SDL_DROPFILE && drop.file) dropping_.emplace_back(drop.file);
    // SDL hands over ownership of the name, so it is freed here for every drop event type, after
    // the copy above has been made.
    if (drop.file) SDL_free(drop.file);
    if (drop.type != SDL_DROPCOMPLETE) return false;
    Window* w = find(drop.windowID);
    // A drop that brought no files, or whose window is unknown, is not reported.
    if (!w || dropping_.empty()) return false;
    event = VideoEvent{};
    event.type = VideoEventType::Drop;
    event.window = drop.windowID;
    int mouseX = 0, mouseY = 0, x = 0, y = 0;
    SDL_GetGlobalMouseState(&mouseX, &mouseY);
    SDL_GetWindowPosition(w->window, &x, &y);
    // Desktop position less the client's corner gives a client point: the pointer at (500, 300)
    // over a window at (420, 250) yields (80, 50).
    event.x = mouseX - x;
    event.y = mouseY - y;
    // Files move to dropped_ only once the drop is complete, so takeDroppedFiles never sees half a
    // list. Files of an earlier drop not yet taken are replaced.
    dropped_ = std::exchange(dropping_, {});
    return true;
}

VideoRect SdlVideo::desktopBounds() const {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &bounds) != 0) return workArea();
    return {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

bool SdlVideo::setFullscreen(WindowHandle window, bool on, int width, int height) {
    Window* w = find(window);
    if (!w) return false;
    // Undoes both forms below, the real mode switch and the frameless window.
    if (!on) {
        SDL_SetWindowFullscreen(w->window, 0);
        SDL_SetWindowBordered(w->window, SDL_TRUE);
        return true;
    }
    if (width <= 0 || height <= 0) return false;
    int display = SDL_GetWindowDisplayIndex(w->window);
    // A refresh rate of 0 leaves the choice to SDL. The closest mode may be larger than the size
    // asked for, but not smaller.
    SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, width, height, 0, nullptr};
    SDL_DisplayMode closest{};
    // Without a window manager SDL takes the request and nothing gives the window the screen: it would keep
    // its size while SDL reports the mode's. The program places it then, on the display as it is.
    if (windowManagerRuns(w->window) && display >= 0 &&
        SDL_GetClosestDisplayMode(display, &wanted, &closest) &&
        SDL_SetWindowDisplayMode(w->window, &closest) == 0 &&
        SDL_SetWindowFullscreen(w->window, SDL_WINDOW_FULLSCREEN) == 0)
        return true;
    // No mode switch: a frameless window of the size at the display's corner.
    SDL_SetWindowFullscreen(w->window, 0);
    SDL_SetWindowBordered(w->window, SDL_FALSE);
    SDL_SetWindowPosition(w->window, 0, 0);
    SDL_SetWindowSize(w->window, width, height);
    // Here false means the display mode was not switched, although the window has been changed;
    // the earlier false returns leave it untouched.
    return false;
}

} // namespace platform
