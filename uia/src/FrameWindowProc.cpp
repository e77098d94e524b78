/*
 * Turns the system messages of a framework window into framework events and lets the receivers'
 * answers decide whether default handling still runs. windowProc is the entry: it deals with
 * window events itself and passes key, paint and mouse messages to three helpers, which fill a
 * record on the stack and give its address to sendEvent. The records end with the helper, so a
 * receiver must not keep the pointer. A handled key, mouse or paint event skips defaultProc. For
 * the other window events the result of sendEvent is ignored, and a close request answers through
 * its record.
 */
#include "uia/src/FrameWindowImpl.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/Cursor.h"
#include "uia/src/DropFiles.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/KeyInput.h"
#include "uia/src/Module.h"
#include "uia/src/WindowSystem.h"

// The message table of the framework's windows: mouse and window events go to the window alone; key,
// character and command events go on to the module when the window leaves them.

namespace {

// Gives events without a record a valid address to point at; its value carries nothing.
char none = 0;

} // namespace

// The true passed to sendEvent sets these events apart from the mouse, paint and window events,
// which pass false: it lets the module have what the window leaves. A handled key returns 1, and
// an unhandled one still gets default handling.
intptr_t FrameWindowImpl::keyMessage(WindowMessage& message) {
    bool handled = false;
    if (message.type == WindowMessageType::Char) {
        CharEventData data{message.character};
        handled = sendEvent(EventChar, &data, true);
    } else if (message.type == WindowMessageType::KeyDown) {
        KeyDownEventData data{};
        // The key record is built from the back-end's own event, so a message without one, or one
        // that cannot be converted, goes to default handling and no event is sent.
        if (!message.video || !keyDownFromVideo(*message.video, data)) return defaultProc(message);
        handled = sendEvent(EventKeyDown, &data, true);
    } else {
        KeyUpEventData data{};
        if (!message.video || !keyUpFromVideo(*message.video, data)) return defaultProc(message);
        handled = sendEvent(EventKeyUp, &data, true);
    }
    return handled ? 1 : defaultProc(message);
}

// A handled paint returns 0, unlike keys and mouse, which return 1.
intptr_t FrameWindowImpl::paintMessage(WindowMessage& message) {
    Painter* painter = beginPaint();
    bool handled = false;
    if (painter) {
        // The paint rectangle has to be set before the event, since the receiver draws with this
        // painter during sendEvent.
        painter->setPaintRect(message.rect);
        PaintEventData data{painter};
        handled = sendEvent(EventPaint, &data, false);
    }
    // Runs even when beginPaint gave no painter, and before defaultProc, so the paint is closed by
    // the time default handling starts.
    endPaint();
    return handled ? 0 : defaultProc(message);
}

intptr_t FrameWindowImpl::mouseMessage(WindowMessage& message) {
    bool handled = false;
    int32_t modifiers = modifierState();
    switch (message.type) {
    case WindowMessageType::MouseMove: {
        MouseMoveEventData data{message.x, message.y, modifiers};
        handled = sendEvent(EventMouseMove, &data, false);
        break;
    }
    case WindowMessageType::MouseButton: {
        // A right press raises the window before the event goes out, so a receiver that reacts to
        // it, for instance by opening a menu, finds the window already in front. Other buttons and
        // the right button's release do not raise it here.
        if (message.button == MouseButtonRight && message.action == MouseActionDown) bringToTop();
        MouseButtonEventData data{message.x, message.y, modifiers, message.button, message.action};
        handled = sendEvent(EventMouseButton, &data, false);
        break;
    }
    case WindowMessageType::MouseWheel: {
        MouseWheelEventData data{message.x, message.y, modifiers, message.delta};
        handled = sendEvent(EventMouseWheel, &data, false);
        break;
    }
    default: {
        // windowProc sends five message types here, so what is left for this branch is enter and
        // leave. Their record has no modifiers.
        MouseCrossingEventData data{message.x, message.y};
        bool enter = message.type == WindowMessageType::MouseEnter;
        handled = sendEvent(enter ? EventMouseEnter : EventMouseLeave, &data, false);
        break;
    }
    }
    return handled ? 1 : defaultProc(message);
}

intptr_t FrameWindowImpl::windowProc(WindowMessage& message) {
    switch (message.type) {
    case WindowMessageType::Create:
        sendEvent(EventWindowCreated, &none, false);
        return defaultProc(message);
    case WindowMessageType::Destroy:
        sendEvent(EventWindowDestroyed, &none, false);
        return defaultProc(message);
    case WindowMessageType::Size: {
        // Default handling comes first here, while the other window events are sent ahead of it,
        // so receivers of EventResized see the state after it. A set flag suppresses the event.
        intptr_t result = defaultProc(message);
        if (!message.flag) sendEvent(EventResized, &none, false);
        return result;
    }
    case WindowMessageType::Activate:
        sendEvent(message.flag ? EventActivated : EventDeactivated, &none, false);
        return defaultProc(message);
    case WindowMessageType::KillFocus:
        sendEvent(EventFocusLost, &none, false);
        return defaultProc(message);
    case WindowMessageType::CancelMode:
        // Cancelling a mode ends both mouse capture and focus, so one message gives two events,
        // capture first.
        sendEvent(EventCaptureLost, &none, false);
        sendEvent(EventFocusLost, &none, false);
        return defaultProc(message);
    case WindowMessageType::CaptureChanged:
        // Capture counts as lost when another window takes it. A message that names no other
        // window, or this window itself, sends nothing.
        if (message.other && message.other != systemWindow()) sendEvent(EventCaptureLost, &none, false);
        return defaultProc(message);
    case WindowMessageType::BroughtToTop:
        sendEvent(EventBroughtToTop, &none, false);
        return defaultProc(message);
    case WindowMessageType::Paint:
        return paintMessage(message);
    case WindowMessageType::Close: {
        // Starts as true, so a window whose receivers ignore the request still closes. A receiver
        // that writes false makes the procedure return 0 without default handling, and the window
        // stays.
        bool allow = true;
        sendEvent(EventCloseRequest, &allow, false);
        return allow ? defaultProc(message) : 0;
    }
    case WindowMessageType::ActivateApp:
        // Activation of the whole program goes straight to the module and bypasses the window's
        // own receivers. Without a module just the default handling is left.
        if (Module* module = currentModule())
            module->event(message.flag ? EventAppActivated : EventAppDeactivated, &none);
        return defaultProc(message);
    case WindowMessageType::SetCursor:
        // Returning 1 after showing the kept cursor matters: default handling would put the arrow
        // back.
        if (!keptCursor()) return defaultProc(message);
        showCursor(keptCursor());
        return 1;
    case WindowMessageType::KeyDown:
    case WindowMessageType::KeyUp:
    case WindowMessageType::Char:
        return keyMessage(message);
    case WindowMessageType::MouseMove:
    case WindowMessageType::MouseButton:
    case WindowMessageType::MouseWheel:
    case WindowMessageType::MouseEnter:
    case WindowMessageType::MouseLeave:
        return mouseMessage(message);
    case WindowMessageType::DropFiles:
        // The drop counts as consumed even when the message carries no files, so default handling
        // does not see it.
        if (message.files) receiveShellDrop(owner(), Point{message.x, message.y}, *message.files);
        return 1;
    default:
        return defaultProc(message);
    }
}
