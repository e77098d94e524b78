/*
 * Carries out the operations of a window that owns a system window, mostly by checking that
 * window_ is still a system window and then calling the window system or the video back-end.
 * Operations that make sense for top-level windows alone, such as title and icon, are ignored for
 * children. The kept cursor is shared state: setCursor stores it and resetCursor clears it, while
 * defaultWindowProc knows nothing of it and shows the arrow. defaultProc connects the object to
 * that common handling.
 */
#include "uia/src/HwndWindowImpl.h"

#include "uia/src/Application.h"
#include "uia/src/Cursor.h"
#include "uia/src/Drag.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/WindowIcon.h"
#include "uia/src/WindowSystem.h"

intptr_t defaultWindowProc(SystemWindow* window, WindowMessage& message) {
    switch (message.type) {
    case WindowMessageType::Close:
        // The window is destroyed within this call, so a caller must not count on it afterwards.
        destroySystemWindow(window);
        return 0;
    case WindowMessageType::SetCursor:
        showCursor(nullptr);
        return 0;
    default:
        return 0;
    }
}

intptr_t HwndWindowImpl::defaultProc(WindowMessage& message) {
    return defaultWindowProc(window_, message);
}

// Tells the window's own flag; a hidden parent is not taken into account.
bool HwndWindowImpl::isVisible() const {
    return isSystemWindow(window_) && window_->visible;
}

void HwndWindowImpl::setTitle(const char* text) {
    platform::VideoBackend* video = platform::videoBackend();
    if (video && isSystemWindow(window_) && !window_->isChild()) video->setWindowTitle(window_->handle, text);
}

// This platform has no system menus: the program draws its own.
void HwndWindowImpl::setMenu(Menu*) {}

void HwndWindowImpl::setIcon(int32_t iconId) {
    if (isSystemWindow(window_) && !window_->isChild()) setWindowIconFromResource(window_->handle, iconId);
}

void HwndWindowImpl::setCursor(const Cursor* cursor) {
    // The pointer is kept, not a copy, so the cursor must outlive its use here. Keeping it lets
    // later cursor queries show it again; a null pointer means that nothing is kept.
    cursor_ = cursor;
    showCursor(cursor);
}

void HwndWindowImpl::resetCursor() {
    // Without a kept cursor nothing is shown, so a cursor set by someone else stays on screen.
    if (!cursor_) return;
    cursor_ = nullptr;
    showCursor(nullptr);
}

void HwndWindowImpl::show(bool visible) {
    showSystemWindow(window_, visible);
}

void HwndWindowImpl::bringToTop() {
    bringSystemWindowToTop(window_);
}

void HwndWindowImpl::destroy() {
    destroySystemWindow(window_);
}

void HwndWindowImpl::invalidate() {
    platform::VideoBackend* video = platform::videoBackend();
    // The null area stands for the whole window; invalidateRect passes a rectangle instead.
    if (video && isSystemWindow(window_)) video->invalidate(window_->handle, nullptr);
}

void HwndWindowImpl::invalidateRect(const Rect& rect) {
    platform::VideoBackend* video = platform::videoBackend();
    platform::VideoRect area{rect.left, rect.top, rect.right, rect.bottom};
    if (video && isSystemWindow(window_)) video->invalidate(window_->handle, &area);
}

// Paints arrive from the loop as a whole; there is no update region to ask for in between.
bool HwndWindowImpl::getUpdateRect(Rect& rect) {
    rect = {};
    return false;
}

// Converts in place by adding the client area's screen origin: with the origin at 108, 130, the
// point 10, 5 becomes 118, 135. The point stays unchanged when there is no system window.
void HwndWindowImpl::clientToScreen(Point& point) {
    if (!isSystemWindow(window_)) return;
    Point origin = clientOriginOnScreen(window_);
    point.x += origin.x;
    point.y += origin.y;
}

void HwndWindowImpl::captureMouse() {
    setCaptureWindow(window_);
}

bool HwndWindowImpl::releaseMouse() {
    return releaseCaptureWindow();
}

void HwndWindowImpl::setFocus() {
    giveFocus(window_);
}

void HwndWindowImpl::acceptDrops(uint32_t dragType) {
    // Any other drag type is ignored without an error.
    if (dragType != DragTypeFiles || !isSystemWindow(window_)) return;
    window_->acceptsFiles = true;
    // Must follow the flag, so that the update sees this window among those that accept files.
    updateFileDrops();
}

void HwndWindowImpl::sendResized() {
    // The event has no record; this byte just gives it an address.
    char none = 0;
    sendEvent(EventResized, &none, false);
}
