/*
 * Keeps the tree of system windows on top of the video back-end and delivers messages to their
 * procedures. Child rectangles are relative to the parent here, while the back-end gets them in
 * the top-level window's client pixels. Focus, hover and capture are pointers in one shared state,
 * changed before the windows concerned are told. Handlers may destroy windows at any time, so a
 * record is first marked dead and freed only when no dispatch runs; code that has sent a message
 * checks a pointer with isSystemWindow before relying on it.
 */
#include "uia/src/WindowSystem.h"

#include "uia/src/WindowSystemState.h"

#include <algorithm>
#include <memory>

WindowSystemState& windowSystem() {
    static WindowSystemState state;
    return state;
}

namespace {

platform::VideoRect toVideo(const Rect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// The child's rectangle in its top-level window's client pixels.
Rect absoluteRect(const SystemWindow* window) {
    Rect r = window->rect;
    // Stops below the top-level window, whose own rectangle is no offset within its client area. A
    // child at left 10 inside a child at left 30 comes out at 40.
    for (const SystemWindow* p = window->parent; p && p->parent; p = p->parent) {
        r.left += p->rect.left, r.right += p->rect.left;
        r.top += p->rect.top, r.bottom += p->rect.top;
    }
    return r;
}

void placeChildren(SystemWindow* window) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return;
    // The back-end knows no nesting, so a moved window's descendants have to be placed again as
    // well. A top-level window is skipped, but its children are still visited.
    if (window->isChild()) video->setChildRect(window->handle, toVideo(absoluteRect(window)));
    for (SystemWindow* child : window->children)
        placeChildren(child);
}

void sweep() {
    WindowSystemState& s = windowSystem();
    // Callers further up the stack may still hold plain pointers to dead records, so these stay
    // until the outermost dispatch has ended.
    if (s.dispatchDepth > 0) return;
    std::erase_if(s.windows, [](const std::unique_ptr<SystemWindow>& w) { return w->dead; });
}

platform::WindowHandle createBackendWindow(const SystemWindowDesc& desc) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return platform::kNoWindow;
    if (!desc.parent) return video->createWindow(desc.top);
    // This rectangle is still relative to the parent; createSystemWindow corrects it through
    // placeChildren once the record is linked.
    return video->createChildWindow(desc.parent->handle, toVideo(desc.rect));
}

void forget(SystemWindow* window) {
    WindowSystemState& s = windowSystem();
    // The shared pointers are dropped without KillFocus or CaptureChanged, as the window has
    // already had its last message.
    if (s.focus == window) s.focus = nullptr;
    if (s.hover == window) s.hover = nullptr;
    if (s.capture == window) {
        s.capture = nullptr;
        if (platform::VideoBackend* video = platform::videoBackend()) video->setMouseCapture(false);
    }
    // Any window may remember this one as its focus child, not just its parent.
    for (auto& other : s.windows)
        if (other->focusChild == window) other->focusChild = nullptr;
    if (window->parent) std::erase(window->parent->children, window);
}

} // namespace

SystemWindow* createSystemWindow(const SystemWindowDesc& desc) {
    installWindowSystem();
    // Checked before the back-end window is made, so a refusal leaves nothing to undo.
    if (desc.parent && !isSystemWindow(desc.parent)) return nullptr;
    platform::WindowHandle handle = createBackendWindow(desc);
    if (handle == platform::kNoWindow) return nullptr;
    WindowSystemState& s = windowSystem();
    s.windows.push_back(std::make_unique<SystemWindow>());
    SystemWindow* window = s.windows.back().get();
    window->handle = handle;
    window->parent = desc.parent;
    // A child is tied to its parent alone; an owner is recorded only for a top-level window.
    window->owner = desc.parent ? nullptr : desc.owner;
    window->rect = desc.rect;
    window->procedure = desc.procedure;
    if (desc.parent) {
        // The end of the list is the top of the stacking order, so a new child lies above its
        // siblings.
        desc.parent->children.push_back(window);
        placeChildren(window);
    }
    // The record is complete and linked by now, because the Create handler may already look the
    // window up or add children. If it destroyed the window itself, the destroy below does
    // nothing.
    if (sendMessage(window, WindowMessageType::Create) == -1) {
        destroySystemWindow(window);
        return nullptr;
    }
    if (desc.visible && isSystemWindow(window)) showSystemWindow(window, true);
    // Handlers run by the steps above may have destroyed the window, and the caller must not get a
    // pointer to a dead one.
    return isSystemWindow(window) ? window : nullptr;
}

void destroySystemWindow(SystemWindow* window) {
    if (!isSystemWindow(window) || window->destroying) return;
    window->destroying = true; // a second destroy from a handler below does nothing
    // Must come while the window still counts as alive: showSystemWindow ignores dead ones, and
    // the parent has to repaint the area that becomes free.
    if (window->visible && window->isChild()) showSystemWindow(window, false);
    // Holds off sweep() until the end of this function. Otherwise the first message sent after the
    // window is marked dead could free the record while it is still read here.
    ++windowSystem().dispatchDepth;
    sendMessage(window, WindowMessageType::Destroy);
    // A copy, because each destroyed child removes itself from the parent's list.
    std::vector<SystemWindow*> children = window->children;
    for (SystemWindow* child : children)
        destroySystemWindow(child);
    // Sent after the children are gone but before the dead mark, since sendMessage delivers
    // nothing to a dead window.
    sendMessage(window, WindowMessageType::NcDestroy);
    forget(window);
    window->dead = true;
    if (platform::VideoBackend* video = platform::videoBackend()) video->destroyWindow(window->handle);
    // Windows owned by this one live on and only lose the link.
    for (auto& other : windowSystem().windows)
        if (other->owner == window) other->owner = nullptr;
    // Needs the dead mark set above, so that this window no longer counts as one that accepts
    // files.
    updateFileDrops();
    --windowSystem().dispatchDepth;
    sweep();
}

bool isSystemWindow(const SystemWindow* window) {
    if (!window) return false;
    // The pointer is only compared, not followed, so one whose record was already freed may be
    // passed in and gives false.
    for (const auto& w : windowSystem().windows)
        if (w.get() == window) return !w->dead;
    return false;
}

intptr_t sendMessage(SystemWindow* window, WindowMessage& message) {
    if (!isSystemWindow(window) || !window->procedure) return 0;
    WindowSystemState& s = windowSystem();
    ++s.dispatchDepth;
    // A destructor lowers the count even when the procedure throws; the outermost dispatch to end
    // then frees the dead records.
    struct Leave {
        ~Leave() {
            --windowSystem().dispatchDepth;
            sweep();
        }
    } leave;
    return window->procedure(window, message);
}

intptr_t sendMessage(SystemWindow* window, WindowMessageType type) {
    WindowMessage message{type};
    return sendMessage(window, message);
}

SystemWindow* topLevelOf(SystemWindow* window) {
    // Null stays null, and a top-level window is its own result.
    while (window && window->parent)
        window = window->parent;
    return window;
}

std::vector<SystemWindow*> topLevelWindows() {
    std::vector<SystemWindow*> result;
    // The result is a separate list, so windows may be created or destroyed while a caller walks
    // it.
    for (const auto& w : windowSystem().windows)
        if (!w->dead && !w->parent) result.push_back(w.get());
    return result;
}

SystemWindow* findSystemWindow(platform::WindowHandle handle) {
    for (const auto& w : windowSystem().windows)
        if (!w->dead && w->handle == handle) return w.get();
    return nullptr;
}

void showSystemWindow(SystemWindow* window, bool visible) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!isSystemWindow(window) || !video) return;
    if (window->isChild()) {
        // A child whose state does not change causes no repaint; for a top-level window the call
        // is always passed on.
        if (window->visible == visible) return;
        window->visible = visible;
        // The parent's paint shows what lies under a hidden child; a shown child paints itself.
        platform::VideoRect area = toVideo(window->rect);
        video->invalidate(visible ? window->handle : window->parent->handle, visible ? nullptr : &area);
        return;
    }
    window->visible = visible;
    video->showWindow(window->handle, visible);
}

bool isShowing(const SystemWindow* window) {
    // One hidden or dead ancestor is enough to make the window count as not showing.
    for (; window; window = window->parent)
        if (!window->visible || window->dead) return false;
    return true;
}

void moveChildWindow(SystemWindow* window, const Rect& rect) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!isSystemWindow(window) || !window->isChild() || !video) return;
    // The old place is kept because the parent must repaint it after the move.
    platform::VideoRect old = toVideo(window->rect);
    window->rect = rect;
    // Done for hidden children too, so that the back-end has the right place when they are shown
    // later.
    placeChildren(window);
    if (!window->visible) return;
    video->invalidate(window->parent->handle, &old);
    video->invalidate(window->handle, nullptr);
}

Point clientOriginOnScreen(SystemWindow* window) {
    Point origin;
    platform::VideoBackend* video = platform::videoBackend();
    SystemWindow* top = topLevelOf(window);
    if (!video || !isSystemWindow(top)) return origin;
    platform::VideoPlacement place;
    if (video->placement(top->handle, place)) {
        platform::VideoInsets in = video->frameInsets(top->handle);
        // The placement is that of the frame, so the insets lead to the client area: a frame at x
        // = 100 with a left inset of 8 and a child at 20 give 128.
        origin = {place.x + in.left, place.y + in.top};
    }
    if (window->isChild()) {
        Rect r = absoluteRect(window);
        origin.x += r.left;
        origin.y += r.top;
    }
    return origin;
}

void bringSystemWindowToTop(SystemWindow* window) {
    platform::VideoBackend* video = platform::videoBackend();
    if (!isSystemWindow(window) || !video) return;
    if (window->isChild()) {
        std::vector<SystemWindow*>& siblings = window->parent->children;
        // Moving the entry to the end puts the child above its siblings, where windowAtPoint looks
        // first.
        std::erase(siblings, window);
        siblings.push_back(window);
        if (window->visible) video->invalidate(window->handle, nullptr);
    } else {
        video->raiseWindow(window->handle);
    }
    sendMessage(window, WindowMessageType::BroughtToTop);
}

void setFocusWindow(SystemWindow* window) {
    WindowSystemState& s = windowSystem();
    if (!isSystemWindow(window) || s.focus == window) return;
    SystemWindow* old = s.focus;
    // Changed before KillFocus goes out, so a handler that asks for the focus window gets the new
    // one.
    s.focus = window;
    if (isSystemWindow(old)) sendMessage(old, WindowMessageType::KillFocus);
}

void giveFocus(SystemWindow* window) {
    if (!isSystemWindow(window)) return;
    setFocusWindow(window);
    SystemWindow* top = topLevelOf(window);
    // The back-end focuses top-level windows only; which child has the focus is known just to the
    // shared state.
    if (platform::VideoBackend* video = platform::videoBackend(); video && isSystemWindow(top))
        video->focusWindow(top->handle);
}

SystemWindow* focusWindow() {
    return windowSystem().focus;
}

void setCaptureWindow(SystemWindow* window) {
    WindowSystemState& s = windowSystem();
    platform::VideoBackend* video = platform::videoBackend();
    if (!isSystemWindow(window) || !video) return;
    SystemWindow* old = s.capture;
    s.capture = window;
    video->setMouseCapture(true);
    // Taking the capture again for the same window sends nothing; a previous holder learns from
    // the message who has it now.
    if (old != window && isSystemWindow(old)) {
        WindowMessage changed{WindowMessageType::CaptureChanged};
        changed.other = window;
        sendMessage(old, changed);
    }
}

bool releaseCaptureWindow() {
    WindowSystemState& s = windowSystem();
    SystemWindow* old = s.capture;
    if (!old) return false;
    // Cleared before the message, so a handler that releases the capture once more gets false and
    // starts no second round.
    s.capture = nullptr;
    if (platform::VideoBackend* video = platform::videoBackend()) video->setMouseCapture(false);
    WindowMessage changed{WindowMessageType::CaptureChanged};
    sendMessage(old, changed);
    return true;
}

SystemWindow* captureWindow() {
    return windowSystem().capture;
}

void updateFileDrops() {
    platform::VideoBackend* video = platform::videoBackend();
    if (!video) return;
    // The back-end has one switch for the whole program, so it stays on as long as one living
    // window accepts files.
    bool any = std::any_of(windowSystem().windows.begin(), windowSystem().windows.end(),
                           [](const auto& w) { return !w->dead && w->acceptsFiles; });
    video->enableFileDrops(any);
}

std::vector<SystemWindow*> disableOtherWindows(SystemWindow* except) {
    std::vector<SystemWindow*> disabled;
    for (SystemWindow* top : topLevelWindows()) {
        // Windows that were already disabled are left out of the result. When a second modal
        // window opens over a first, its list holds the first one but not the main window, so
        // ending the second does not enable the main window too early.
        if (top == except || !top->enabled) continue;
        top->enabled = false;
        disabled.push_back(top);
    }
    WindowSystemState& s = windowSystem();
    // A capture within the excepted window's own tree is kept.
    if (s.capture && topLevelOf(s.capture) != except) releaseCaptureWindow();
    // The pointer's stay in a window that no longer takes input is over: its hover looks end now, not when
    // the pointer happens to move after the modal run.
    if (SystemWindow* hover = s.hover; isSystemWindow(hover) && topLevelOf(hover) != except) {
        // Cleared before the message, so the handler finds no window hovered.
        s.hover = nullptr;
        sendMessage(hover, WindowMessageType::MouseLeave);
    }
    return disabled;
}

void enableWindows(const std::vector<SystemWindow*>& windows) {
    for (SystemWindow* window : windows)
        if (isSystemWindow(window)) window->enabled = true;
}

SystemWindow* windowAtPoint(SystemWindow* window, Point point, Point& local) {
    // Searched from the end, so the topmost of overlapping children wins.
    for (auto it = window->children.rbegin(); it != window->children.rend(); ++it) {
        SystemWindow* child = *it;
        const Rect& r = child->rect;
        // Right and bottom are exclusive: a child from 0 to 100 is hit at 99 and missed at 100.
        if (!child->visible || child->dead || point.x < r.left || point.x >= r.right || point.y < r.top ||
            point.y >= r.bottom)
            continue;
        // The point becomes relative to the child: (50, 40) over a child at (30, 10) is searched
        // on as (20, 30).
        return windowAtPoint(child, Point{point.x - r.left, point.y - r.top}, local);
    }
    // No child was hit, so the window itself is the result; whether the point lies inside it is
    // not tested here.
    local = point;
    return window;
}
