/*
 * Ties system windows to their implementations for as long as both live. The first message binds
 * the implementation waiting in the creation mark, later ones find it in userData, and NcDestroy
 * unbinds it. Deletion is tried after each dispatch and takes place only when the last one has
 * returned.
 */
#include "uia/src/WindowProcedure.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/Module.h"
#include "uia/src/Window.h"
#include "uia/src/WindowSystem.h"

HwndWindowImpl*& frameBeingCreated() {
    // Handed out by reference, so that runWindowProcedure can clear the mark when it binds.
    static HwndWindowImpl* creating = nullptr;
    return creating;
}

namespace {

void unbind(SystemWindow* window, HwndWindowImpl* impl) {
    window->userData = nullptr;
    impl->attach(nullptr);
    Window* owner = impl->owner();
    // The owner may have been given another implementation by now, which must stay.
    if (owner && owner->impl() == impl) owner->setImpl(nullptr);
    impl->setFinished(true);
    // The program ends with its main window, whatever kind of window that is.
    Module* module = currentModule();
    if (owner && module && module->mainWindow() == owner) {
        module->setMainWindow(nullptr);
        module->quit();
    }
}

} // namespace

void deleteImplWhenDone(HwndWindowImpl* impl) {
    if (!impl->isFinished() || impl->systemWindow() || impl->busy() > 0) return;
    // Cleared before the owner goes, so that a nested call during its destructor returns at the
    // test above and nothing is deleted twice.
    impl->setFinished(false);
    if (impl->deleteOwner()) delete impl->owner();
    delete impl;
}

intptr_t runWindowProcedure(SystemWindow* window, WindowMessage& message, HwndWindowImpl*& creating,
                            ImplMessageHandler handler) {
    auto* impl = static_cast<HwndWindowImpl*>(window->userData);
    if (!impl) {
        impl = creating;
        if (!impl) return defaultWindowProc(window, message);
        creating = nullptr; // before any event: a handler may create the next window at once
        impl->attach(window);
        window->userData = impl;
    }
    if (impl->systemWindow() != window) return defaultWindowProc(window, message);
    intptr_t result;
    {
        // The hold ends with this block, since deleteImplWhenDone refuses while the count is above
        // zero. If a handler destroys its own window, the nested NcDestroy dispatch still sees a
        // count of 1, and the deletion falls to the outer call.
        BusyHold hold(impl);
        result = handler(impl, message);
    }
    if (message.type == WindowMessageType::NcDestroy) unbind(window, impl);
    deleteImplWhenDone(impl);
    return result;
}
