/*
 * Runs a dialog modally and turns Enter and Esc into its accept and cancel. runModal ties the
 * invisible key form to the dialog, lists the dialog among the running ones and calls
 * FormWindow::open; onOk and onCancel set the result before they close the window. The list is
 * shared by all dialogs and has no lock, so it must be used from the GUI thread only.
 */
#include "ui/src/ModalDialog.h"

#include "ui/src/AppDialogs.h"
#include "ui/src/UiServices.h"

#include "xgl/src/FormView.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

#include <algorithm>

namespace {

constexpr int32_t keyEnter = 13;
constexpr int32_t keyEscape = 1;
constexpr int32_t terminalModeMessage = 13109;

std::vector<ModalDialog*>& runningDialogs() {
    static std::vector<ModalDialog*> dialogs;
    return dialogs;
}

} // namespace

// The base form sees the event in either case. Enter and Esc count as taken even when the dialog's
// flags make it ignore them, so an ignored key is not passed on as unhandled.
bool DialogForm::handleEvent(int32_t id, void* data) {
    bool taken = false;
    if (id == EventKeyDown && data && keys_) {
        const int32_t code = static_cast<const KeyDownEventData*>(data)->keyCode & keyCodeMask;
        if (code == keyEnter) {
            keys_->onEnterKey();
            taken = true;
        } else if (code == keyEscape) {
            keys_->onEscapeKey();
            taken = true;
        }
    }
    return Form::handleEvent(id, data) || taken;
}

ModalDialog::ModalDialog(FormViewSite* owner, FormView* view, bool ownsView)
    : FormWindow(owner, view, ownsView) {
    setResult(0);
}

// Does nothing after a finished run; it matters when a dialog is destroyed while still listed,
// which would leave a dangling pointer in running().
ModalDialog::~ModalDialog() {
    auto& dialogs = runningDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

bool ModalDialog::handleEvent(int32_t id, void* data) {
    return FormWindow::handleEvent(id, data);
}

int32_t ModalDialog::onOk() {
    if (uiServices().terminalMode() && cancelOnEscape_) {
        setResult(0);
        showMessageById(terminalModeMessage, 0, true, this);
    } else {
        setResult(1);
    }
    close();
    return 1;
}

int32_t ModalDialog::onCancel() {
    setResult(0);
    close();
    return 1;
}

void ModalDialog::onEnterKey() {
    if (acceptOnEnter_) onOk();
}

void ModalDialog::onEscapeKey() {
    if (cancelOnEscape_) onCancel();
}

int32_t ModalDialog::runModal(const WindowSpec& spec, int32_t mode) {
    uiServices().setKeysEnabled(false);
    dialogForm_.setKeys(this);
    // One side at a time goes to zero: 200 x 50 becomes 200 x 0, then 0 x 0.
    if (dialogForm_.height() != 0) dialogForm_.setSize(Size{dialogForm_.width(), 0});
    if (dialogForm_.width() != 0) dialogForm_.setSize(Size{0, dialogForm_.height()});
    if (FormView* v = view()) v->appendForm(&dialogForm_, true);
    title_ = (spec.flags & SpecTitle) ? spec.title : std::string();
    // Counting starts at 1, so a serial of 0 means the dialog has not been run yet.
    static uint64_t runs = 0;
    runSerial_ = ++runs;
    runningDialogs().push_back(this);
    const int32_t result = FormWindow::open(spec, mode);
    auto& dialogs = runningDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
    // Set again whatever happened, also when this dialog was opened from inside another one.
    uiServices().setKeysEnabled(true);
    return result;
}

const std::vector<ModalDialog*>& ModalDialog::running() {
    return runningDialogs();
}
