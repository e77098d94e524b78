#pragma once
// Where the application's own dialogs and jobs belong: the main window's dialog site while there is one,
// else a site that lends them only the application's resource provider. Lives on the stack of the command
// that runs the dialog. GUI thread.

#include <memory>

class AppCore;
class FormViewSite;

class AppDialogOwner {
public:
    explicit AppDialogOwner(AppCore& app);
    ~AppDialogOwner();
    AppDialogOwner(const AppDialogOwner&) = delete;
    AppDialogOwner& operator=(const AppDialogOwner&) = delete;

    FormViewSite* site() { return site_; }

private:
    std::unique_ptr<FormViewSite> fallback_;
    FormViewSite* site_ = nullptr;
};
