/*
 * Sets up the main window and keeps a hosted child as wide as its frame. A size message enters
 * HostFrameImpl::defaultProc, which offers it to onResize and passes it to the base frame only
 * when onResize declines.
 */
#include "uia/src/MainFrame.h"

#include "uia/src/ApplicationEntry.h"
#include "uia/src/FrameworkEvents.h"
#include "uia/src/Module.h"

bool MainFrame::create(const WindowSpec& spec) {
    if (impl()) return false;
    auto* impl = new MainFrameImpl(this);
    setImpl(impl);
    int kind = (spec.style & FrameNone) ? WindowKindFrameless : WindowKindNormal;
    if (!impl->create(spec, kind, !(spec.style & FrameFixed), nullptr)) return false;
    if (Module* module = currentModule()) {
        module->setMainWindow(this);
        if (!module->menu().isNull()) this->impl()->setMenu(&module->menu());
    }
    return true;
}

intptr_t HostFrameImpl::defaultProc(WindowMessage& message) {
    if (message.type == WindowMessageType::Size && !message.flag && onResize(message.width, message.height))
        return 0;
    return FrameWindowImpl::defaultProc(message);
}

bool MainFrameImpl::onResize(int32_t width, int32_t) {
    Window* child = hostedChild();
    // Without a visible child the size message stays unhandled, so the base frame processes it.
    if (!child || !child->isVisible()) return false;
    WindowSize size = child->getSize(true);
    Point origin{0, 0};
    if (owner()) owner()->clientToScreen(origin);
    // The frame's client origin in screen coordinates is the child's corner: origin (100, 50),
    // width 800 and a child 30 high give {100, 50, 900, 80}.
    child->setRect(Rect{origin.x, origin.y, origin.x + width, origin.y + size.height}, false);
    char none = 0;
    sendEvent(EventResized, &none, false);
    return true;
}
