/*
 * Connects the dialogs to the application object through one adapter, which answers each question
 * by asking the application. installAppUi publishes a plain pointer to it, so the adapter must
 * live until removeAppUi has withdrawn that pointer.
 */
#include "app/AppUi.h"

#include "app/CxApp.h"
#include "app/PlatterboxWait.h"
#include "ui/src/AppDialogs.h"
#include "ui/src/UiServices.h"

#include <memory>

namespace {

class AppUiServices final : public UiServices {
public:
    explicit AppUiServices(CxApp& app) : app_(app) {}

    bool terminalMode() override { return app_.terminalMode; }
    void setKeysEnabled(bool on) override { app_.setKeysEnabled(on); }
    bool loadString(int32_t id, std::string& out) override { return app_.loadString(id, out); }
    std::string applicationName() override { return app_.name(); }
    ResourceProvider* resourceProvider() override { return &app_.resourceProvider(); }
    // Asked anew on each call, since the main window comes and goes during the run; null while
    // there is none.
    FormViewSite* mainSite() override {
        AppMainWindow* window = app_.appWindow();
        return window ? window->dialogSite() : nullptr;
    }

private:
    CxApp& app_;
};

std::unique_ptr<AppUiServices> services;

void waitForPlatterbox(CxApp&, const char* title) {
    showPlatterboxWait(title);
}

} // namespace

void installAppUi(CxApp& app) {
    services = std::make_unique<AppUiServices>(app);
    setUiServices(services.get());
    setPlatterboxWaitJob(&waitForPlatterbox);
}

void removeAppUi() {
    // Both registrations are withdrawn before the adapter is deleted; the other order would leave
    // a dangling pointer published.
    setPlatterboxWaitJob(nullptr);
    setUiServices(nullptr);
    services.reset();
}
