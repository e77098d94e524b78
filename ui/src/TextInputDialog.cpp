/*
 * Runs a modal prompt for one line of text on a loaded form. The constructor loads the form and
 * listens to both buttons and the field; run fills the controls, blocks in runModal and then takes
 * the text back. Enter and Esc pressed in the field arrive as notifications of the field, which
 * onControlEvent traces back to the key that caused them.
 */
#include "ui/src/TextInputDialog.h"

#include "resources/forms/DialogForms.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/TextEdit.h"

#include "uia/src/FrameworkEvents.h"
#include "uia/src/KeyCodes.h"

using namespace dialogforms;

namespace {

// Both constants are compared with a key code already cut by keyCodeMask, so neither may hold bits
// outside that mask.
constexpr int32_t keyEnter = 13;
constexpr int32_t keyEscape = 1;

// The key that caused a field's notification, or -1.
int32_t causingKey(const void* data, bool activated) {
    if (!data) return -1;
    int32_t event = 0;
    const void* source = nullptr;
    // The data is untyped, so the flag must fit the notification: activation carries a
    // TextEditEventData, the end of an edit a ControlEventData.
    if (activated) {
        const auto* d = static_cast<const TextEditEventData*>(data);
        event = d->sourceEvent;
        source = d->sourceData;
    } else {
        const auto* d = static_cast<const ControlEventData*>(data);
        event = d->sourceEvent;
        source = d->sourceData;
    }
    // Only a key-down source may be read as KeyDownEventData. An edit ended in another way gives
    // -1, which equals neither key constant.
    if (event != EventKeyDown || !source) return -1;
    return static_cast<const KeyDownEventData*>(source)->keyCode & keyCodeMask;
}

} // namespace

TextInputDialog::TextInputDialog(const std::string& prompt, const std::string& text, FormViewSite* owner)
    : ModalDialog(owner, nullptr, true), prompt_(prompt), text_(text) {
    setAcceptOnEnter(true);
    setCancelOnEscape(true);
    form_.setResourceProvider(site().provider());
    form_.load(textInputFormId);
    view()->appendForm(&form_, true);
    for (int32_t id : {inputOk, inputCancel, inputField})
        if (Control* control = form_.findControl(id)) control->addListener(this);
}

TextInputDialog::~TextInputDialog() {
    // The form is a member and outlives this body, so its controls can still be looked up here.
    for (int32_t id : {inputOk, inputCancel, inputField})
        if (Control* control = form_.findControl(id)) control->removeListener(this);
}

TextEdit* TextInputDialog::field() const {
    return dynamic_cast<TextEdit*>(form_.findControl(inputField));
}

int32_t TextInputDialog::run(const WindowSpec& spec, int32_t mode) {
    if (TextEdit* edit = field()) edit->setTextString(text_);
    if (auto* label = dynamic_cast<Label*>(form_.findControl(inputPrompt))) label->setTextString(prompt_);
    // Cleared for each run, or a later run ended with OK would return the text of an earlier Esc.
    escapedFromField_ = false;
    const int32_t result = runModal(spec, mode);
    if (escapedFromField_)
        text_ = typedText_;
    else if (TextEdit* edit = field())
        text_ = edit->text();
    return result;
}

bool TextInputDialog::handleEvent(int32_t id, void* data) {
    // The base class sees the event first, and its answer is returned whether or not editing
    // starts.
    const bool handled = ModalDialog::handleEvent(id, data);
    if (id == EventWindowCreated)
        if (TextEdit* edit = field()) edit->beginEditAt(Point{edit->bounds().left, edit->bounds().top});
    return handled;
}

bool TextInputDialog::onControlEvent(int32_t controlId, int32_t notification, const void* data) {
    if (controlId == inputField) {
        // The field holds the keyboard while it edits, so the dialog's own Enter and Esc never see these.
        if (notification == NotifyActivated && causingKey(data, true) == keyEnter) {
            onEnterKey();
        } else if (notification == NotifyEditEnded && causingKey(data, false) == keyEscape) {
            // The copy must come before onEscapeKey, since run reads typedText_ instead of the
            // field once the flag is set.
            if (TextEdit* edit = field()) typedText_ = edit->text();
            escapedFromField_ = true;
            onEscapeKey();
        }
        return false;
    }
    if (notification != NotifyActivated) return false;
    if (controlId == inputOk) onOk();
    if (controlId == inputCancel) onCancel();
    return true;
}
