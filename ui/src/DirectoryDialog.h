#pragma once
// Asks for a folder (form 9): the prompt, the folder shown in a field that cannot be typed into, "..." that
// opens the system's folder chooser, OK and Cancel. A chooser the user cancels keeps the folder. GUI thread
// only.

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"

#include "gp/src/Common/Path.h"

#include <string>

class DirectoryDialog : public ModalDialog, protected ControlListener {
public:
    DirectoryDialog(const Path& folder, const std::string& prompt, FormViewSite* owner);
    ~DirectoryDialog() override;

    // Result 1: OK, with the chosen folder in folder().
    int32_t run(const WindowSpec& spec, int32_t mode);

    const Path& folder() const { return folder_; }
    Form& form() { return form_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    void chooseFolder();
    void showFolder();

    Form form_;
    Path folder_;
    std::string prompt_;
};
