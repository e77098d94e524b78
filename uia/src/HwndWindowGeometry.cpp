/*
 * Reads and changes the place and size of a window in screen coordinates, either for the whole
 * window or for its client area. Top-level windows are asked and moved through the video back-end,
 * while child windows use their stored rectangle, shifted by the parent's origin. Requests in
 * client terms are first widened by the frame to an outer rectangle. If a top-level window is not
 * in its normal state, the setters change the rectangle it will be restored to and leave the state
 * alone.
 */
#include "uia/src/HwndWindowImpl.h"

#include "uia/src/WindowSystem.h"

#include <algorithm>

// Window geometry: top-level windows through the back-end's placement (which keeps the normal rectangle
// itself), child windows as their rectangle in the parent's client area.

namespace {

using platform::VideoShowState;

// Work-area clamping keeps a moved window's corner this far inside the right and bottom edges.
constexpr int32_t edgeMargin = 4;

// Null for a child, for something that is not a system window and when there is no back-end, so
// callers need one test. isSystemWindow must come first, as isChild reads the window.
platform::VideoBackend* topLevelBackend(SystemWindow* window) {
    return isSystemWindow(window) && !window->isChild() ? platform::videoBackend() : nullptr;
}

Rect fromVideo(const platform::VideoRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Window minus client, edge by edge.
Rect frameOf(HwndWindowImpl& impl) {
    // The differences are signed so that adding them to a client rectangle gives the outer one.
    // With an outer rectangle of 100, 100, 516, 438 and a client area of 108, 130, 508, 430 the
    // frame is -8, -30, 8, 8. A child gives zeros.
    Rect outer, client;
    impl.getRect(outer, false);
    impl.getRect(client, true);
    return {outer.left - client.left, outer.top - client.top, outer.right - client.right,
            outer.bottom - client.bottom};
}

// A rectangle that is already an outer one passes unchanged. With a frame of -8, -30, 8, 8 the
// client rectangle 208, 230, 308, 280 becomes 200, 200, 316, 288.
Rect toWindowRect(HwndWindowImpl& impl, const Rect& rect, bool client) {
    if (!client) return rect;
    Rect f = frameOf(impl);
    return {rect.left + f.left, rect.top + f.top, rect.right + f.right, rect.bottom + f.bottom};
}

} // namespace

// On false, state is left untouched, so callers must test the result first. isMaximized and
// isMinimized both answer false then.
bool HwndWindowImpl::topLevelState(int& state) const {
    platform::VideoBackend* video = topLevelBackend(window_);
    platform::VideoPlacement place;
    if (!video || !video->placement(window_->handle, place)) return false;
    state = static_cast<int>(place.state);
    return true;
}

bool HwndWindowImpl::isMaximized() const {
    int state = 0;
    return topLevelState(state) && state == static_cast<int>(VideoShowState::Maximized);
}

bool HwndWindowImpl::isMinimized() const {
    int state = 0;
    return topLevelState(state) && state == static_cast<int>(VideoShowState::Minimized);
}

// Does nothing for a child window or without a back-end; minimize and restore behave the same way.
void HwndWindowImpl::maximize() {
    if (platform::VideoBackend* video = topLevelBackend(window_))
        video->setShowState(window_->handle, VideoShowState::Maximized);
}

void HwndWindowImpl::minimize() {
    if (platform::VideoBackend* video = topLevelBackend(window_))
        video->setShowState(window_->handle, VideoShowState::Minimized);
}

void HwndWindowImpl::restore() {
    if (platform::VideoBackend* video = topLevelBackend(window_))
        video->setShowState(window_->handle, VideoShowState::Normal);
}

// The rectangle is cleared first, so a failed call leaves it empty and not stale. The size of a
// top-level window is built from its client size plus the frame insets.
bool HwndWindowImpl::getRect(Rect& rect, bool client) {
    rect = {};
    if (!isSystemWindow(window_)) return false;
    platform::VideoBackend* video = platform::videoBackend();
    if (window_->isChild()) {
        // Window and client area coincide for a child, so the client argument makes no difference
        // here.
        Point origin = clientOriginOnScreen(window_);
        rect = {origin.x, origin.y, origin.x + window_->rect.width(), origin.y + window_->rect.height()};
        return true;
    }
    platform::VideoPlacement place;
    int width = 0, height = 0;
    if (!video || !video->placement(window_->handle, place) ||
        !video->clientSize(window_->handle, width, height))
        return false;
    platform::VideoInsets in = video->frameInsets(window_->handle);
    Point at{place.x, place.y};
    // A maximized window may be reported with a corner beyond the top or left of the screen; the
    // corner is pulled back to 0, so -8, -8 becomes 0, 0.
    if (place.state == VideoShowState::Maximized) at = {std::max(place.x, 0), std::max(place.y, 0)};
    // In the normal state the corner comes from the placement's normal rectangle. A minimized
    // window keeps the reported x and y.
    if (place.state == VideoShowState::Normal) at = {place.normal.left, place.normal.top};
    if (client)
        rect = {at.x + in.left, at.y + in.top, at.x + in.left + width, at.y + in.top + height};
    else
        rect = {at.x, at.y, at.x + in.left + width + in.right, at.y + in.top + height + in.bottom};
    return true;
}

void HwndWindowImpl::setRect(const Rect& rect, bool client) {
    if (!isSystemWindow(window_)) return;
    if (window_->isChild()) {
        // A child has no frame: its window and client rectangles agree.
        Point origin = clientOriginOnScreen(window_->parent);
        moveChildWindow(window_, {rect.left - origin.x, rect.top - origin.y, rect.right - origin.x,
                                  rect.bottom - origin.y});
        sendResized();
        return;
    }
    Rect outer = toWindowRect(*this, rect, client);
    // This path sends no resize event itself, whereas the child path above and the path below for
    // other states do.
    if (isNormal()) {
        if (platform::VideoBackend* video = platform::videoBackend())
            video->setNormalRect(window_->handle, {outer.left, outer.top, outer.right, outer.bottom});
        return;
    }
    // A maximized or minimized window keeps its state; the new rectangle takes effect when it is
    // restored.
    setNormalRect(outer, false);
    sendResized();
}

void HwndWindowImpl::setPosition(Point point, bool client) {
    if (!isSystemWindow(window_)) return;
    Rect outer, inner;
    getRect(outer, false);
    getRect(inner, true);
    // The caller named the client corner, so the frame's left and top offsets are added to get the
    // outer corner: with offsets of -8 and -30, the point 108, 130 becomes 100, 100.
    if (client) point = {point.x + outer.left - inner.left, point.y + outer.top - inner.top};
    platform::VideoBackend* video = platform::videoBackend();
    if (window_->isChild()) {
        Point origin = clientOriginOnScreen(window_->parent);
        // The child keeps its width and height and just its corner changes, so no resize event is
        // sent.
        Rect local{point.x - origin.x, point.y - origin.y, 0, 0};
        local.right = local.left + window_->rect.width();
        local.bottom = local.top + window_->rect.height();
        moveChildWindow(window_, local);
        return;
    }
    // A window in another state is not moved on screen: its normal rectangle gets the new corner
    // and keeps its size.
    if (!isNormal()) {
        Rect normal;
        getNormalRect(normal, false);
        setNormalRect({point.x, point.y, point.x + normal.width(), point.y + normal.height()}, false);
        return;
    }
    platform::VideoRect area = video->workArea();
    // With a work area whose right edge is 1920, an x of 2000 becomes 1916, so a strip of the
    // window stays reachable.
    video->moveWindow(window_->handle, std::min(point.x, area.right - edgeMargin),
                      std::min(point.y, area.bottom - edgeMargin));
}

// Keeps the top left corner in place. For a child, size is taken as it is, since there is no frame
// to add.
void HwndWindowImpl::setSize(WindowSize size, bool client) {
    if (!isSystemWindow(window_)) return;
    if (window_->isChild()) {
        Rect r = window_->rect;
        moveChildWindow(window_, {r.left, r.top, r.left + size.width, r.top + size.height});
        sendResized();
        return;
    }
    platform::VideoBackend* video = platform::videoBackend();
    platform::VideoInsets in = video->frameInsets(window_->handle);
    WindowSize outer = size;
    if (client) outer = {size.width + in.left + in.right, size.height + in.top + in.bottom};
    if (isNormal()) {
        // The back-end wants a client size, so the insets come off again. A client request of 400
        // by 300 with insets of 8, 30, 8 and 8 becomes 416 by 338 outside and 400 by 300 here; an
        // outer request loses the frame once.
        video->resizeClient(window_->handle, outer.width - in.left - in.right,
                            outer.height - in.top - in.bottom);
        return;
    }
    Rect normal;
    getNormalRect(normal, false);
    normal.right = normal.left + outer.width;
    normal.bottom = normal.top + outer.height;
    setNormalRect(normal, false);
    sendResized();
}

bool HwndWindowImpl::getNormalRect(Rect& rect, bool client) {
    rect = {};
    platform::VideoBackend* video = topLevelBackend(window_);
    // A child has no separate restored rectangle, so its current one is the answer. Without a
    // back-end the same fallback applies.
    if (!video) return getRect(rect, client);
    platform::VideoPlacement place;
    int width = 0, height = 0;
    if (!video->placement(window_->handle, place) || !video->clientSize(window_->handle, width, height))
        return false;
    platform::VideoInsets in = video->frameInsets(window_->handle);
    Point at{place.normal.left, place.normal.top};
    if (client)
        rect = {at.x + in.left, at.y + in.top, at.x + in.left + width, at.y + in.top + height};
    else // the whole frame: the restored window's outer rectangle
        rect = fromVideo(place.normal);
    return true;
}

void HwndWindowImpl::setNormalRect(const Rect& rect, bool client) {
    platform::VideoBackend* video = topLevelBackend(window_);
    // For a child this leads to setRect, which ends in its child branch and does not come back
    // here.
    if (!video) return setRect(rect, client);
    Rect outer = toWindowRect(*this, rect, client);
    video->setNormalRect(window_->handle, {outer.left, outer.top, outer.right, outer.bottom});
}
