#include "uia/src/DialogWindowImpl.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/DialogWindow.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/Module.h"
#include "uia/src/WindowClasses.h"
#include "uia/src/WindowProcedure.h"
#include "uia/src/WindowSpec.h"
#include "uia/src/WindowSystem.h"

#include <algorithm>

namespace {

// The size of a dialog whose spec gives none (the template's 100 x 100 dialog units at base units 8 x 16).
constexpr int defaultWidth = 200;
constexpr int defaultHeight = 200;

char none = 0;

HwndWindowImpl*& dialogBeingCreated() {
    static HwndWindowImpl* creating = nullptr;
    return creating;
}

intptr_t dialogHandler(HwndWindowImpl* impl, WindowMessage& message) {
    return static_cast<DialogWindowImpl*>(impl)->dialogMessage(message);
}

intptr_t dialogProcedure(SystemWindow* window, WindowMessage& message) {
    return runWindowProcedure(window, message, dialogBeingCreated(), dialogHandler);
}

DialogWindow* dialogOwner(HwndWindowImpl* impl) {
    return dynamic_cast<DialogWindow*>(impl->owner());
}

// As the dialog manager gives the keyboard focus to the first tab stop: a dialog whose client area is a
// child window (the toolkit's form windows) has its keys go there.
SystemWindow* keyboardTarget(SystemWindow* dialog) {
    for (SystemWindow* child : dialog->children)
        if (isSystemWindow(child) && child->visible) return child;
    return dialog;
}

} // namespace

// Dialog units mean nothing here: the spec's pixels are the client size (the toolkit passes its forms'
// exact size). Without a position the dialog is centred in the work area.
SystemWindow* DialogWindowImpl::createWindow(const WindowSpec& spec) {
    SystemWindowDesc desc;
    desc.procedure = dialogProcedure;
    desc.top.title = (spec.flags & SpecTitle) ? spec.title : std::string();
    desc.top.width = defaultWidth;
    desc.top.height = defaultHeight;
    if (spec.flags & SpecSize) {
        desc.top.width = std::clamp(spec.right - spec.left, 1, 16384);
        desc.top.height = std::clamp(spec.bottom - spec.top, 1, 16384);
    }
    Rect area = workArea();
    desc.top.x = std::max(area.left, area.left + (area.width() - desc.top.width) / 2);
    desc.top.y = std::max(area.top, area.top + (area.height() - desc.top.height) / 2);
    if (spec.flags & SpecPosition) desc.top.x = spec.left, desc.top.y = spec.top;
    desc.top.resizable = (spec.style & DialogResizable) && !(spec.style & FrameNone);
    desc.top.borderless = (spec.style & (DialogNoCaption | FrameNone)) != 0;
    Window* parent = (spec.flags & SpecParent) ? spec.parent : nullptr;
    if (owner()) owner()->setParent(parent);
    desc.owner = parent ? topLevelOf(parent->hwnd()) : nullptr;
    opener_ = desc.owner;
    dialogBeingCreated() = this;
    SystemWindow* window = createSystemWindow(desc);
    if (dialogBeingCreated() == this) dialogBeingCreated() = nullptr;
    if (window) window->isDialog = true;
    return window;
}

bool DialogWindowImpl::run(int32_t mode, const WindowSpec& spec, int32_t& result) {
    Window* owner = this->owner();
    auto refuse = [&] {
        if (owner && owner->impl() == this) owner->setImpl(nullptr);
        delete this;
        return false;
    };
    if (dialogBeingCreated() || !currentModule()) return refuse();
    if (owner && owner->deleteWithSystemWindow()) setDeleteOwner(true);
    mode_ = mode;
    SystemWindow* previousFocus = focusWindow();
    SystemWindow* window = createWindow(spec);
    if (!window) return systemWindow() ? false : refuse();
    if (mode_ == DialogModeless) {
        currentModule()->messageLoop().addDialogWindow(window->handle);
        showSystemWindow(window, true);
        giveFocus(keyboardTarget(window));
        return true;
    }
    return runModal(result, previousFocus);
}

// The nested loop runs through the module's pump, so timers and paints of every window go on; only input
// to the other windows stops. Nothing of this object is touched once its window is destroyed.
bool DialogWindowImpl::runModal(int32_t& result, SystemWindow* previousFocus) {
    SystemWindow* window = systemWindow();
    std::vector<SystemWindow*> disabled = disableOtherWindows(window);
    showSystemWindow(window, true);
    bringSystemWindowToTop(window);
    giveFocus(keyboardTarget(window));
    Module* module = currentModule();
    bool ended = false;
    {
        BusyHold hold(this);
        module->messageLoop().runUntil([this] { return ended_ || !isSystemWindow(systemWindow()); });
        ended = true;
        if (DialogWindow* dialog = dialogOwner(this)) result = dialog->result();
    }
    enableWindows(disabled);
    SystemWindow* const opener = opener_; // this object may be gone with its window
    if (isSystemWindow(window))
        destroySystemWindow(window);
    else
        deleteImplWhenDone(this); // a handler destroyed the window while the loop held this

    // The keys go back to the window that had them, else to the window that opened the dialog (which never
    // had them where no window manager gave it the focus).
    if (isSystemWindow(previousFocus))
        giveFocus(previousFocus);
    else if (isSystemWindow(opener))
        giveFocus(opener);
    return ended;
}

void DialogWindowImpl::end() {
    if (mode_ == DialogModeless)
        destroySystemWindow(systemWindow());
    else
        ended_ = true;
}

void DialogWindowImpl::bringToTop() {
    if (mode_ == DialogModeless) HwndWindowImpl::bringToTop();
}

void DialogWindowImpl::destroy() {
    if (mode_ == DialogModeless) HwndWindowImpl::destroy();
}

bool DialogWindowImpl::getNormalRect(Rect& rect, bool) {
    rect = {};
    return false;
}

intptr_t DialogWindowImpl::dialogMessage(WindowMessage& message) {
    switch (message.type) {
    case WindowMessageType::Create:
        sendEvent(EventWindowCreated, &none, false);
        return 0;
    case WindowMessageType::CancelCommand:
    case WindowMessageType::Close: {
        bool allow = true;
        bool cancel = message.type == WindowMessageType::CancelCommand;
        bool handled = sendEvent(cancel ? EventCancelRequest : EventCloseRequest, &allow, false);
        if (handled && allow) end();
        return cancel ? 1 : 0;
    }
    case WindowMessageType::Destroy:
        sendEvent(EventWindowDestroyed, &none, false);
        return 0;
    case WindowMessageType::Size:
        sendEvent(EventResized, &none, false);
        return 0;
    case WindowMessageType::KillFocus:
        sendEvent(EventFocusLost, &none, false);
        return 0;
    case WindowMessageType::CancelMode:
        sendEvent(EventCaptureLost, &none, false);
        sendEvent(EventFocusLost, &none, false);
        return 0;
    case WindowMessageType::CaptureChanged:
        sendEvent(EventCaptureLost, &none, false);
        return 0;
    case WindowMessageType::NcDestroy:
        if (mode_ == DialogModeless)
            if (Module* module = currentModule())
                module->messageLoop().removeDialogWindow(systemWindow()->handle);
        return 0;
    default:
        return defaultProc(message);
    }
}
