/*
 * Checks the mode, then gives the window a new DialogWindowImpl that runs it modally or
 * modelessly. The implementation deletes itself, on failure as well, so nothing here frees it.
 */
#include "uia/src/DialogWindow.h"

#include "uia/src/DialogWindowImpl.h"
#include "uia/src/FrameworkEvents.h"

DialogWindow::~DialogWindow() {
    if (impl() && mode_ == DialogModeless) destroy();
}

bool DialogWindow::prepare(const WindowSpec&, int32_t mode) {
    // Only the low two bits count: 4 becomes modal, 6 modeless, and 7 is refused.
    if (impl() || (mode & 3) == 3) return false;
    mode_ = (mode & 3) == 0 ? DialogModal : (mode & 3);
    return true;
}

int32_t DialogWindow::open(const WindowSpec& spec, int32_t mode) {
    if (!prepare(spec, mode)) return -1;
    int32_t result = -1;
    auto* impl = new DialogWindowImpl(this);
    setImpl(impl);
    // Copied because this object may be deleted together with its window before run returns.
    int32_t runMode = mode_;
    if (!impl->run(runMode, spec, result)) return -1;
    return runMode == DialogModal ? result : 1;
}

bool DialogWindow::run(const WindowSpec& spec, int32_t mode) {
    if (!prepare(spec, mode)) return false;
    int32_t result = -1;
    auto* impl = new DialogWindowImpl(this);
    setImpl(impl);
    return impl->run(mode_, spec, result);
}

void DialogWindow::close() {
    if (auto* dialog = dynamic_cast<DialogWindowImpl*>(impl())) dialog->end();
}

bool DialogWindow::handleEvent(int32_t id, void* data) {
    if ((id != EventCloseRequest && id != EventCancelRequest) || !data) return false;
    // The answer goes through data, while the return value only says the request was handled. With
    // permissions 0x01 the close box ends the dialog and Esc does not.
    uint32_t bit = id == EventCloseRequest ? DialogMayClose : DialogMayCancel;
    *static_cast<bool*>(data) = (permissions_ & bit) != 0;
    return true;
}
