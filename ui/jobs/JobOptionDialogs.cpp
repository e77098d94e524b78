/*
 * Fills a form's controls from a dialog's public fields, runs it modally and copies the controls
 * back, so a caller sets the fields, calls run and reads them afterwards. The helpers find
 * controls by id and cast them, so an id that is absent or of another type is passed over. The
 * constructors load the form and listen to its buttons; the destructors stop listening. Button
 * activations arrive in onControlEvent, which ends the dialog or, in the export, opens the folder
 * chooser.
 */
#include "ui/jobs/JobOptionDialogs.h"

#include "resources/forms/JobOptionForms.h"

#include "gp/src/Common/FileOps.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Switch.h"
#include "xgl/src/TextEdit.h"

#include "uia/src/FileSelector.h"

namespace {

void setSwitch(Form& form, int32_t id, bool on) {
    if (auto* control = dynamic_cast<Switch*>(form.findControl(id))) control->setValue(on ? 1 : 0);
}

// A control that is missing or is not a Switch reads as off, so run would then set its field to
// false.
bool switchOn(Form& form, int32_t id) {
    auto* control = dynamic_cast<Switch*>(form.findControl(id));
    return control && control->value() == 1;
}

void setText(Form& form, int32_t id, const std::string& text) {
    if (auto* edit = dynamic_cast<TextEdit*>(form.findControl(id))) edit->setTextString(text);
}

std::string textOf(Form& form, int32_t id) {
    auto* edit = dynamic_cast<TextEdit*>(form.findControl(id));
    return edit ? edit->text() : std::string();
}

// The destructor must pass the same ids as the constructor, so that no control keeps a pointer to
// a listener that is being destroyed.
void listen(Form& form, ControlListener* listener, std::initializer_list<int32_t> ids, bool add) {
    for (int32_t id : ids)
        if (Control* control = form.findControl(id)) {
            if (add)
                control->addListener(listener);
            else
                control->removeListener(listener);
        }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

ImportOptionsDialog::ImportOptionsDialog(FormViewSite* owner) : ModalDialog(owner, nullptr, true) {
    setAcceptOnEnter(true);
    setCancelOnEscape(true);
    form_.setResourceProvider(site().provider());
    form_.load(importOptionsForm::id);
    view()->appendForm(&form_, true);
    listen(form_, this, {importOptionsForm::ok, importOptionsForm::cancel}, true);
}

ImportOptionsDialog::~ImportOptionsDialog() {
    listen(form_, this, {importOptionsForm::ok, importOptionsForm::cancel}, false);
}

int32_t ImportOptionsDialog::run(const WindowSpec& spec, int32_t mode) {
    setSwitch(form_, importOptionsForm::includeSubfolders, includeSubfolders);
    setSwitch(form_, importOptionsForm::analyse, analyse);
    setSwitch(form_, importOptionsForm::overwrite, overwrite);
    const int32_t result = runModal(spec, mode);
    // A cancel overwrites the fields too; a caller that wants the earlier choices back must keep
    // its own copy.
    includeSubfolders = switchOn(form_, importOptionsForm::includeSubfolders);
    analyse = switchOn(form_, importOptionsForm::analyse);
    overwrite = switchOn(form_, importOptionsForm::overwrite);
    return result;
}

bool ImportOptionsDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    if (controlId == importOptionsForm::ok) onOk();
    if (controlId == importOptionsForm::cancel) onCancel();
    return true;
}

// ---------------------------------------------------------------------------------------------------------

ExportOptionsDialog::ExportOptionsDialog(FormViewSite* owner) : ModalDialog(owner, nullptr, true) {
    setAcceptOnEnter(true);
    setCancelOnEscape(true);
    form_.setResourceProvider(site().provider());
    form_.load(exportOptionsForm::id);
    view()->appendForm(&form_, true);
    listen(form_, this, {exportOptionsForm::browse, exportOptionsForm::ok, exportOptionsForm::cancel}, true);
    // The function captures this dialog as the chooser's owner, so a copy of it must not outlive
    // the dialog. chosen is written only after the selector was accepted.
    chooseFolder = [this](const Path& start, Path& chosen) {
        FileSelector selector;
        if (!start.isEmpty()) selector.setInitialPath(start);
        if (!selector.run(FileSelectorFolder, this)) return false;
        chosen = selector.result();
        return true;
    };
}

ExportOptionsDialog::~ExportOptionsDialog() {
    listen(form_, this, {exportOptionsForm::browse, exportOptionsForm::ok, exportOptionsForm::cancel}, false);
}

int32_t ExportOptionsDialog::run(const WindowSpec& spec, int32_t mode) {
    setSwitch(form_, exportOptionsForm::writeTags, writeTags);
    setText(form_, exportOptionsForm::title, title);
    setText(form_, exportOptionsForm::destination, destination.fullPath());
    const int32_t result = runModal(spec, mode);
    title = textOf(form_, exportOptionsForm::title);
    // A typed destination names a folder, with or without its closing backslash.
    const std::string typed = textOf(form_, exportOptionsForm::destination);
    // Cleared first, so that an emptied edit gives an empty destination and not the folder shown
    // at the start.
    destination.clear();
    if (!typed.empty()) destination.setFolder(typed);
    writeTags = switchOn(form_, exportOptionsForm::writeTags);
    return result;
}

// Text typed since the form was filled replaces destination before the chooser opens, so the
// chooser starts at the folder the user sees if that exists. Backing out leaves the edit as it is.
void ExportOptionsDialog::browse() {
    if (!chooseFolder) return;
    const std::string typed = textOf(form_, exportOptionsForm::destination);
    if (!typed.empty() && typed != destination.fullPath()) {
        destination.clear();
        destination.setFolder(typed);
    }
    const Path start = folderExists(destination) ? destination : Path();
    Path chosen;
    if (!chooseFolder(start, chosen)) return;
    destination.clear();
    // The chosen path may carry its folder in the folder part or only as a full path; the full
    // path is used when the folder part is empty.
    destination.setFolder(chosen.folder().empty() ? chosen.fullPath() : chosen.folder());
    setText(form_, exportOptionsForm::destination, destination.fullPath());
}

bool ExportOptionsDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    if (controlId == exportOptionsForm::ok) onOk();
    if (controlId == exportOptionsForm::cancel) onCancel();
    if (controlId == exportOptionsForm::browse) browse();
    return true;
}
