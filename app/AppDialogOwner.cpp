/*
 * Picks the site that owns a dialog: the main window's, or a windowless one that carries just the
 * resource provider.
 */
#include "app/AppDialogOwner.h"

#include "app/AppCore.h"
#include "app/AppMainWindow.h"

#include "xgl/src/FormViewSite.h"

namespace {

class ProviderSite : public FormViewSite {
public:
    explicit ProviderSite(ResourceProvider* provider) : FormViewSite(nullptr, nullptr, false) {
        setProvider(provider);
    }
    Window* window() override { return nullptr; }
};

} // namespace

AppDialogOwner::AppDialogOwner(AppCore& app) {
    if (AppMainWindow* window = app.appWindow()) site_ = window->dialogSite();
    // Still null without a main window, and also when the window's dialogSite returns null.
    if (site_) return;
    fallback_ = std::make_unique<ProviderSite>(&app.resourceProvider());
    site_ = fallback_.get();
}

AppDialogOwner::~AppDialogOwner() = default;
