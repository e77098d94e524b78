/*
 * Passes window operations on to the WindowImpl that exists while the system window does, and
 * gives a neutral answer when there is none. create() makes that implementation and the destructor
 * takes it down, but impl_ can also be cleared in between, when the window procedure unbinds a
 * destroyed window. For that reason the forwarding methods test impl_ on each call. The mark of a
 * captured mouse is shared by all Window objects.
 */
#include "uia/src/Window.h"

#include "uia/src/FrameWindowImpl.h"
#include "uia/src/WindowSpec.h"
#include "uia/src/WindowSystem.h"

namespace {

bool captured = false;

} // namespace

Window::~Window() {
    if (!impl_) return;
    // Events of the going window reach only this base part, and the implementation must not delete it.
    impl_->setDeleteOwner(false);
    // destroy() can run the window procedure, which clears impl_ and may delete the
    // implementation. The copy is only compared with impl_ afterwards: if the two still match, the
    // implementation was not unbound and is still there.
    WindowImpl* impl = impl_;
    impl->destroy();
    if (impl_ == impl) {
        // An implementation that outlives this object must drop its pointer to it, or a later
        // message would reach a deleted owner.
        impl->forgetOwner();
        impl_ = nullptr;
    }
}

void Window::setCursor(const Cursor* cursor) {
    if (impl_) impl_->setCursor(cursor);
}

void Window::resetCursor() {
    if (impl_) impl_->resetCursor();
}

bool Window::isVisible() const {
    return impl_ && impl_->isVisible();
}

void Window::setTitle(const char* text) {
    // Implementations get an empty string in place of null, so they need no null test of their
    // own.
    if (impl_) impl_->setTitle(text ? text : "");
}

void Window::setIcon(int32_t iconId) {
    if (impl_) impl_->setIcon(iconId);
}

void Window::show(bool visible) {
    if (impl_) impl_->show(visible);
}

void Window::bringToTop() {
    if (impl_) impl_->bringToTop();
}

void Window::destroy() {
    if (impl_) impl_->destroy();
}

void Window::maximize() {
    if (impl_) impl_->maximize();
}

void Window::minimize() {
    if (impl_) impl_->minimize();
}

void Window::restore() {
    if (impl_) impl_->restore();
}

bool Window::isMaximized() const {
    return impl_ && impl_->isMaximized();
}

bool Window::isMinimized() const {
    return impl_ && impl_->isMinimized();
}

void Window::setMenu(Menu* menu) {
    if (impl_) impl_->setMenu(menu);
}

void Window::invalidate() {
    if (impl_) impl_->invalidate();
}

void Window::invalidateRect(const Rect& rect) {
    if (impl_) impl_->invalidateRect(rect);
}

void Window::invalidateRegion(const RegionView& region) {
    if (impl_) impl_->invalidateRegion(region);
}

void Window::invalidate(const platform::VideoRect* rect) {
    // Null selects the overload that repaints the whole client area.
    if (!rect) return invalidate();
    invalidateRect(Rect{rect->left, rect->top, rect->right, rect->bottom});
}

void Window::update() {
    if (impl_) impl_->update();
}

bool Window::getRect(Rect& rect, bool client) const {
    // Cleared first, so the caller has an all-zero rectangle even when there is no implementation
    // to fill it.
    rect = {};
    return impl_ && impl_->getRect(rect, client);
}

void Window::setRect(const Rect& rect, bool client) {
    if (impl_) impl_->setRect(rect, client);
}

Point Window::getPosition(bool client) const {
    return impl_ ? impl_->getPosition(client) : Point{-1, -1};
}

void Window::getPosition(int32_t& x, int32_t& y) const {
    Point p = getPosition(false);
    x = p.x;
    y = p.y;
}

void Window::setPosition(Point point, bool client) {
    if (impl_) impl_->setPosition(point, client);
}

void Window::setPosition(int32_t x, int32_t y) {
    setPosition(Point{x, y}, false);
}

WindowSize Window::getSize(bool client) const {
    return impl_ ? impl_->getSize(client) : WindowSize{};
}

void Window::setSize(WindowSize size, bool client) {
    if (impl_) impl_->setSize(size, client);
}

bool Window::getNormalRect(Rect& rect, bool client) const {
    rect = {};
    return impl_ && impl_->getNormalRect(rect, client);
}

void Window::setNormalRect(const Rect& rect, bool client) {
    if (impl_) impl_->setNormalRect(rect, client);
}

void Window::clientToScreen(Point& point) const {
    if (impl_) impl_->clientToScreen(point);
}

void Window::clientRectToScreen(Rect& rect) const {
    if (impl_) impl_->clientRectToScreen(rect);
}

void Window::captureMouse() {
    if (!impl_) return;
    impl_->captureMouse();
    // Set only after the call was forwarded; a Window without an implementation leaves the mark as
    // it was.
    captured = true;
}

bool Window::releaseMouse() {
    // When the implementation refuses the release, the mark stays set and the caller gets false.
    if (!impl_ || !impl_->releaseMouse()) return false;
    captured = false;
    return true;
}

bool Window::isMouseCaptured() {
    return captured;
}

void Window::setFocus() {
    if (impl_) impl_->setFocus();
}

bool Window::releaseFocus() {
    return impl_ && impl_->releaseFocus();
}

void Window::acceptDrops(uint32_t dragType) {
    if (impl_) impl_->acceptDrops(dragType);
}

SystemWindow* Window::hwnd() const {
    return impl_ ? impl_->systemWindow() : nullptr;
}

platform::WindowHandle Window::handle() const {
    SystemWindow* window = hwnd();
    return window ? window->handle : platform::kNoWindow;
}

bool Window::create(const platform::WindowDesc& desc) {
    // One object stands for one system window at a time; a second create is refused until impl_
    // has been cleared.
    if (impl_) return false;
    WindowSpec spec;
    spec.flags = SpecSize | SpecClientSize | SpecTitle;
    spec.right = desc.width;
    spec.bottom = desc.height;
    spec.title = desc.title;
    // A position counts only when both coordinates are zero or more. Otherwise the position flags
    // stay off, left and top stay 0, and right and bottom are the bare width and height.
    if (desc.x >= 0 && desc.y >= 0) {
        spec.flags |= SpecPosition | SpecClientPosition;
        spec.left = desc.x, spec.top = desc.y;
        // The spec holds edges, not a size: x = 100 with width 640 gives right = 740, and right -
        // left is 640 again.
        spec.right += desc.x, spec.bottom += desc.y;
    }
    // The two choices are independent bits: a borderless window that cannot be resized gets 0x01 |
    // 0x80 = 0x81.
    spec.style = (desc.resizable ? 0u : uint32_t{FrameFixed}) | (desc.borderless ? uint32_t{FrameNone} : 0u);
    auto* impl = new FrameWindowImpl(this);
    // Set before create() runs, so that handlers called while the window is being made can already
    // use this object's operations, and an unbind during creation finds the pointer it has to
    // clear.
    impl_ = impl;
    int kind = desc.borderless ? WindowKindFrameless : WindowKindNormal;
    return impl->create(spec, kind, desc.resizable, nullptr);
}
