/*
 * Turns the video back-end's events into window messages and routes each to the system window it
 * concerns. The sink picks a handler by event type; the handler finds the top-level window by its
 * back-end handle, then narrows the target by keyboard focus, capture or pointer position. Focus,
 * hover and the application's active flag live in the shared window system state and are changed
 * before the affected windows are told. A handler may destroy windows while it runs, so stored
 * pointers are checked with isSystemWindow before they are used again.
 */
#include "uia/src/WindowSystem.h"

#include "uia/src/KeyCodes.h"
#include "uia/src/KeyInput.h"
#include "uia/src/WindowEventSink.h"
#include "uia/src/WindowSystemState.h"

#include "platform/video/Windows1252.h"

namespace {

using platform::VideoEvent;
using platform::VideoEventType;

constexpr int virtualKeyF4 = 115;

// A point of one window's client area in another's.
Point translate(SystemWindow* from, Point point, SystemWindow* to) {
    Point a = clientOriginOnScreen(from), b = clientOriginOnScreen(to);
    return {point.x + a.x - b.x, point.y + a.y - b.y};
}

SystemWindow* enabledTopLevel(const VideoEvent& event) {
    SystemWindow* top = findSystemWindow(event.window);
    return top && !top->isChild() && top->enabled ? top : nullptr;
}

// The window paints before its children, and the children go from bottom to top, so a later
// sibling covers an earlier one. A hidden window hides its whole subtree, because the recursion
// stops there.
void paintTree(SystemWindow* window, const Rect& rect) {
    if (!isSystemWindow(window) || !window->visible) return;
    WindowMessage paint{WindowMessageType::Paint};
    paint.rect = rect;
    sendMessage(window, paint);
    // Iterates over a copy, since a paint handler may add, remove or reorder children; the
    // liveness check below covers those destroyed meanwhile.
    std::vector<SystemWindow*> children = window->children;
    for (SystemWindow* child : children) {
        Rect part;
        if (!isSystemWindow(child) || !intersectRects(rect, child->rect, part)) continue;
        const Rect& c = child->rect;
        // The clipped part moves into the child's own client pixels: a dirty rectangle of
        // 0,0,100,100 over a child at 20,30,60,80 reaches the child as 0,0,40,50.
        paintTree(child,
                  Rect{part.left - c.left, part.top - c.top, part.right - c.left, part.bottom - c.top});
    }
}

// Disabled windows are painted too; only input is withheld from them. The back-end's endPaint
// follows once the whole tree is done.
bool paint(const VideoEvent& event) {
    SystemWindow* top = findSystemWindow(event.window);
    if (!top || top->isChild()) return false;
    const platform::VideoRect& r = event.paintRect;
    paintTree(top, Rect{r.left, r.top, r.right, r.bottom});
    if (platform::VideoBackend* video = platform::videoBackend()) video->endPaint(event.window);
    return true;
}

// A dialog whose owner was clicked comes to the front instead, as the modal window it is.
void raiseModalWindow() {
    std::vector<SystemWindow*> tops = topLevelWindows();
    for (auto it = tops.rbegin(); it != tops.rend(); ++it)
        if ((*it)->enabled && (*it)->visible) return bringSystemWindowToTop(*it);
}

void focusGained(SystemWindow* top) {
    WindowSystemState& s = windowSystem();
    // Leaves before appActive is touched, so a click on a blocked owner sends neither ActivateApp
    // nor Activate.
    if (!top->enabled) return raiseModalWindow();
    if (!s.appActive) {
        s.appActive = true;
        WindowMessage app{WindowMessageType::ActivateApp};
        app.flag = true;
        sendMessage(top, app);
    }
    WindowMessage activate{WindowMessageType::Activate};
    activate.flag = true;
    sendMessage(top, activate);
    // A focus the program gave inside this window stays; else the one it had when it lost the focus.
    if (isSystemWindow(s.focus) && topLevelOf(s.focus) == top) return;
    // The remembered child may have been destroyed or moved under another top-level window since
    // focusLost stored it; then the top-level window takes the focus itself.
    SystemWindow* focus = top->focusChild;
    setFocusWindow(isSystemWindow(focus) && topLevelOf(focus) == top ? focus : top);
}

void focusLost(SystemWindow* top) {
    WindowSystemState& s = windowSystem();
    if (s.focus && topLevelOf(s.focus) == top) {
        top->focusChild = s.focus;
        SystemWindow* old = s.focus;
        // Cleared before KillFocus goes out, so that a handler reading the state no longer finds
        // the old window there, and a focus it sets is not wiped afterwards.
        s.focus = nullptr;
        sendMessage(old, WindowMessageType::KillFocus);
    }
    WindowMessage activate{WindowMessageType::Activate};
    sendMessage(top, activate);
    // The handlers above may have destroyed the window, hence the second check. When the focus
    // passes between two top-level windows of the program, a loss followed by a gain sends
    // ActivateApp twice.
    if (s.appActive && isSystemWindow(top)) {
        s.appActive = false;
        WindowMessage app{WindowMessageType::ActivateApp};
        sendMessage(top, app);
    }
}

SystemWindow* dialogOf(SystemWindow* window) {
    SystemWindow* top = topLevelOf(window);
    return top && top->isDialog ? top : nullptr;
}

// What the dialog manager and the default procedure do with a key nobody took: Esc cancels a dialog and
// Alt+F4 closes the window.
void unhandledKey(SystemWindow* target, const VideoEvent& event) {
    KeyDownEventData key{};
    // Esc ends here even when the target is in no dialog, so it does not fall through to the F4
    // test.
    if (keyDownFromVideo(event, key) && (key.keyCode & keyCodeMask) == 1) {
        if (SystemWindow* dialog = dialogOf(target)) sendMessage(dialog, WindowMessageType::CancelCommand);
        return;
    }
    if (event.virtualKey == virtualKeyF4 && (event.modifiers & platform::ModAlt))
        sendMessage(topLevelOf(target), WindowMessageType::Close);
}

bool keyboard(const VideoEvent& event) {
    SystemWindow* top = findSystemWindow(event.window);
    if (!top || !top->enabled) return true;
    SystemWindow* focus = windowSystem().focus;
    // The focus counts only when it lies in the window that got the event; otherwise the top-level
    // window hears the key itself.
    SystemWindow* target = isSystemWindow(focus) && topLevelOf(focus) == top ? focus : top;
    if (event.type == VideoEventType::Text) {
        for (char c : charactersFromVideo(event)) {
            WindowMessage message{WindowMessageType::Char};
            // Goes through uint8_t so that a character above 127 is not sign-extended where char
            // is signed: byte 0xE9 arrives as 233, not -23.
            message.character = static_cast<uint8_t>(c);
            sendMessage(target, message);
        }
        return true;
    }
    WindowMessage message{event.type == VideoEventType::KeyDown ? WindowMessageType::KeyDown
                                                                : WindowMessageType::KeyUp};
    // Points at the caller's event, so a handler may use it only while the message is being
    // delivered.
    message.video = &event;
    bool handled = sendMessage(target, message) != 0;
    // Only a press has a default action. A handler that destroyed its target also ends the matter
    // here.
    if (!handled && event.type == VideoEventType::KeyDown && isSystemWindow(target))
        unhandledKey(target, event);
    return true;
}

void setHover(SystemWindow* target, Point local) {
    WindowSystemState& s = windowSystem();
    if (s.hover == target) return;
    SystemWindow* old = s.hover;
    // The new hover is stored before either message, so a nested call for the same target returns
    // at once instead of repeating MouseEnter.
    s.hover = target;
    if (isSystemWindow(old)) sendMessage(old, WindowMessageType::MouseLeave);
    WindowMessage enter{WindowMessageType::MouseEnter};
    enter.x = local.x;
    enter.y = local.y;
    if (isSystemWindow(target)) sendMessage(target, enter);
}

WindowMessage mouseMessage(const VideoEvent& event, Point local) {
    WindowMessage message{WindowMessageType::MouseMove};
    message.x = local.x;
    message.y = local.y;
    if (event.type == VideoEventType::MouseWheel) {
        message.type = WindowMessageType::MouseWheel;
        message.delta = event.wheelDelta;
    } else if (event.type != VideoEventType::MouseMove) {
        message.type = WindowMessageType::MouseButton;
        message.button = static_cast<int32_t>(event.button); // the same bits: left 1, right 2, middle 4
        // Action 1 is a press, 2 a release, 3 a double click. The release is tested first, so its
        // click count is ignored, and a press with a count of 3 is a plain press again.
        message.action = event.type == VideoEventType::MouseUp ? 2 : event.clicks == 2 ? 3 : 1;
    }
    return message;
}

bool mouse(const VideoEvent& event) {
    SystemWindow* top = findSystemWindow(event.window);
    if (!top || top->isChild()) return false;
    SystemWindow* capture = windowSystem().capture;
    Point local{event.x, event.y};
    SystemWindow* target = nullptr;
    // Capture goes before the enabled test and the hit test: the capturing window gets the mouse
    // even outside its rectangle and even if the event's top-level window is disabled.
    if (isSystemWindow(capture)) {
        target = capture;
        local = translate(top, local, capture);
    } else if (top->enabled) {
        target = windowAtPoint(top, local, local);
    } else {
        return true; // a modal dialog runs: the others take no input
    }
    setHover(target, local);
    // While a window holds the capture no SetCursor is sent, so the cursor stays as the capturing
    // window left it.
    if (event.type == VideoEventType::MouseMove && !isSystemWindow(capture))
        sendMessage(target, WindowMessageType::SetCursor);
    WindowMessage message = mouseMessage(event, local);
    sendMessage(target, message);
    return true;
}

bool drop(const VideoEvent& event) {
    platform::VideoBackend* video = platform::videoBackend();
    SystemWindow* top = enabledTopLevel(event);
    if (!top || !video) return true;
    std::vector<std::string> files = video->takeDroppedFiles();
    Point local;
    SystemWindow* target = windowAtPoint(top, Point{event.x, event.y}, local);
    // Climbs from the window under the pointer to the nearest one that accepts files, adding each
    // child's offset: (3,4) in a child placed at (10,20) becomes (13,24) in its parent. Past the
    // top-level window the target is null and the drop is ignored.
    while (target && !target->acceptsFiles) {
        local = {local.x + target->rect.left, local.y + target->rect.top};
        target = target->parent;
    }
    if (!target || files.empty()) return true;
    WindowMessage message{WindowMessageType::DropFiles};
    message.x = local.x;
    message.y = local.y;
    message.files = &files;
    sendMessage(target, message);
    return true;
}

bool sizeEvent(const VideoEvent& event) {
    SystemWindow* top = findSystemWindow(event.window);
    platform::VideoBackend* video = platform::videoBackend();
    if (!top || !video) return false;
    WindowMessage size{WindowMessageType::Size};
    // A size report can come after the minimise (the desktop tells both); it is a minimised size all the
    // same.
    platform::VideoPlacement place;
    bool minimized =
        video->placement(top->handle, place) && place.state == platform::VideoShowState::Minimized;
    size.flag =
        event.type == VideoEventType::Minimized || (event.type == VideoEventType::Resized && minimized);
    video->clientSize(top->handle, size.width, size.height);
    // A resize event carries the new client size in x and y, which replaces the size asked from
    // the back-end; for minimise and restore the asked size stands.
    if (event.type == VideoEventType::Resized) size.width = event.x, size.height = event.y;
    sendMessage(top, size);
    return true;
}

bool windowEvent(const VideoEvent& event) {
    SystemWindow* top = findSystemWindow(event.window);
    if (!top) return false;
    switch (event.type) {
    case VideoEventType::Close:
        // A window disabled by a modal run ignores its close button, yet the event counts as
        // handled.
        if (top->enabled) sendMessage(top, WindowMessageType::Close);
        return true;
    case VideoEventType::FocusGained:
        focusGained(top);
        return true;
    case VideoEventType::FocusLost:
        focusLost(top);
        return true;
    case VideoEventType::MouseLeave:
        // Hover may already belong to another top-level window when the leave event comes; then it
        // is left alone.
        if (SystemWindow* hover = windowSystem().hover; hover && topLevelOf(hover) == top) {
            windowSystem().hover = nullptr;
            sendMessage(hover, WindowMessageType::MouseLeave);
        }
        return true;
    default:
        return true;
    }
}

// The answer tells whether the window system took the event. Quit, Wake and None concern no window
// and are answered with false.
class WindowSystemSink : public WindowEventSink {
public:
    bool handleVideoEvent(const VideoEvent& event) override {
        switch (event.type) {
        case VideoEventType::Paint:
            return paint(event);
        case VideoEventType::KeyDown:
        case VideoEventType::KeyUp:
        case VideoEventType::Text:
            return keyboard(event);
        case VideoEventType::MouseMove:
        case VideoEventType::MouseDown:
        case VideoEventType::MouseUp:
        case VideoEventType::MouseWheel:
            return mouse(event);
        case VideoEventType::Drop:
            return drop(event);
        case VideoEventType::Resized:
        case VideoEventType::Minimized:
        case VideoEventType::Restored:
            return sizeEvent(event);
        case VideoEventType::Quit:
        case VideoEventType::Wake:
        case VideoEventType::None:
            return false;
        default:
            return windowEvent(event);
        }
    }
};

WindowSystemSink theSink;

} // namespace

void installWindowSystem() {
    windowSystem().sink = &theSink;
    // A sink that is already installed stays in place; the state remembers this one all the same.
    if (!windowEventSink()) setWindowEventSink(&theSink);
}

void shutDownWindowSystem() {
    // topLevelWindows returns its own list, so destroying windows does not disturb the loop.
    for (SystemWindow* top : topLevelWindows())
        destroySystemWindow(top);
    // Removes the sink only if it is this one, and resets the active flag so that the first focus
    // after a new start sends ActivateApp again.
    if (windowEventSink() == &theSink) setWindowEventSink(nullptr);
    windowSystem().appActive = false;
}
