/*
 * Creates framework windows from a spec and links a module window's events to the current module.
 * Creation installs the implementation in the window first and then lets it make the system
 * window.
 */
#include "uia/src/FrameWindow.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameWindowImpl.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Module.h"

bool FrameWindow::create(const WindowSpec& spec) {
    if (impl()) return false;
    auto* impl = new FrameWindowImpl(this);
    // Must precede create(), which on refusal takes the implementation out of the window and
    // deletes itself; impl must not be used after a false return.
    setImpl(impl);
    int kind = (spec.style & FrameNone) ? WindowKindFrameless : WindowKindNormal;
    return impl->create(spec, kind, !(spec.style & FrameFixed), nullptr);
}

bool FrameWindow::createChild(const WindowSpec& spec) {
    if (impl() || !(spec.flags & SpecParent) || !spec.parent || !spec.parent->hwnd()) return false;
    WindowSpec placed = spec;
    // With only one of size and position given, both are replaced by the parent's client area.
    if ((spec.flags & (SpecSize | SpecPosition)) != (SpecSize | SpecPosition)) {
        WindowSize size = spec.parent->getSize(true);
        placed.left = 0, placed.top = 0, placed.right = size.width, placed.bottom = size.height;
        placed.flags |= SpecSize | SpecPosition;
    }
    auto* impl = new FrameWindowImpl(this);
    setImpl(impl);
    return impl->create(placed, WindowKindNormal, false, nullptr, true);
}

bool ModuleWindow::handleEvent(int32_t id, void* data) {
    Module* module = currentModule();
    BusyHold hold(impl());
    if (id >= EventDragOver && id < 1400) return module && module->dispatch(id, data, this);
    if (id == EventWindowDestroyed) {
        if (module) module->quit();
        return false;
    }
    if (id == EventCloseRequest && data) {
        // Starts true, so the window may close when there is no module or nobody changes the
        // answer.
        bool allow = true;
        if (module) module->dispatch(EventQueryQuit, &allow, this);
        *static_cast<bool*>(data) = allow;
        return true;
    }
    return false;
}
