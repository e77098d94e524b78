/*
 * Lets the user pick a folder and holds the choice in folder_ until the caller reads it. run()
 * shows the starting folder and the prompt, the browse button replaces folder_ through the
 * chooser, and OK or Cancel sets the result and closes. Browsing changes folder_ at once, even if
 * the dialog is cancelled afterwards, so folder() counts only after result 1.
 */
#include "ui/src/DirectoryDialog.h"

#include "resources/forms/DialogForms.h"

#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"
#include "xgl/src/TextEdit.h"

#include "uia/src/FileSelector.h"

#include "gp/src/Common/FileOps.h"

using namespace dialogforms;

DirectoryDialog::DirectoryDialog(const Path& folder, const std::string& prompt, FormViewSite* owner)
    : ModalDialog(owner, nullptr, true), folder_(folder), prompt_(prompt) {
    form_.setResourceProvider(site().provider());
    form_.load(directoryFormId);
    view()->appendForm(&form_, true);
    for (int32_t id : {directoryBrowse, inputOk, inputCancel})
        if (Control* control = form_.findControl(id)) control->addListener(this);
}

DirectoryDialog::~DirectoryDialog() {
    for (int32_t id : {directoryBrowse, inputOk, inputCancel})
        if (Control* control = form_.findControl(id)) control->removeListener(this);
}

void DirectoryDialog::showFolder() {
    if (auto* field = dynamic_cast<TextEdit*>(form_.findControl(inputField)))
        field->setTextString(folder_.fullPath());
}

int32_t DirectoryDialog::run(const WindowSpec& spec, int32_t mode) {
    // The field only displays folder_; its text is not read back, so typing into it would change
    // nothing.
    form_.setControlEnabled(inputField, false);
    showFolder();
    if (auto* label = dynamic_cast<Label*>(form_.findControl(inputPrompt))) label->setTextString(prompt_);
    return runModal(spec, mode);
}

void DirectoryDialog::chooseFolder() {
    FileSelector selector;
    // A folder that does not exist is not handed to the chooser as its starting place.
    if (folderExists(folder_)) selector.setInitialPath(folder_);
    if (!selector.run(FileSelectorFolder, this)) return;
    folder_ = selector.result();
    showFolder();
}

bool DirectoryDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return false;
    switch (controlId) {
    case inputOk:
        setResult(1);
        close();
        break;
    case inputCancel:
        setResult(0);
        close();
        break;
    case directoryBrowse:
        // Browsing leaves the dialog open, so the user can browse again before OK.
        chooseFolder();
        break;
    default:
        break;
    }
    return true;
}
