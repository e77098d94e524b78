#pragma once
// The preferences dialog ("Setup"): the tab bar (form 24) over five pages (Audio, Preferences, Input,
// Appearance, Browser; one shown at a time) and the button bar (form 27). The application fills the pages'
// fields, runs the dialog and, when it was accepted, applies the pages' fields. The page last shown is
// remembered program-wide, so the next opening starts there (Audio at program start).
//
// LearnDialog: the controller mapping page alone above the button bar, for assigning keys.
//
// Both live on the stack of the application command that runs them. GUI thread only.

#include "ui/prefs/InputPage.h"
#include "ui/prefs/PreferencePages.h"

#include "ui/src/ModalDialog.h"

#include "xgl/src/ControlListener.h"

#include <cstdint>

class PreferencesDialog : public ModalDialog, protected ControlListener {
public:
    static constexpr const char* title = "Setup";

    // host (not owned) takes what the pages do at once; it must outlive the dialog.
    PreferencesDialog(FormViewSite* owner, PreferencesHost* host);
    ~PreferencesDialog() override;

    // Shows the pages' fields, runs modally and, on OK, commits the mapping page's edit and reads the other
    // pages back. 1 OK, 0 Cancel.
    int32_t run(const WindowSpec& spec);

    // Tab switch 100 .. 104: that page shown, the others hidden, exactly that tab on. 1.
    int32_t showPage(int32_t tab);
    int32_t shownTab() const { return shownTab_; }
    // The tab the next dialog opens with.
    static int32_t& lastTab();

    AudioPage& audioPage() { return audio_; }
    PlayerPage& playerPage() { return player_; }
    InputPage& inputPage() { return input_; }
    AppearancePage& appearancePage() { return appearance_; }
    BrowserPage& browserPage() { return browser_; }
    Form& tabBar() { return tabs_; }
    Form& buttonBar() { return buttons_; }
    Form* pageOfTab(int32_t tab);

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    PreferencesHost* host_;
    Form tabs_;
    AudioPage audio_;
    PlayerPage player_;
    InputPage input_;
    AppearancePage appearance_;
    BrowserPage browser_;
    Form buttons_;
    int32_t shownTab_ = 0;
};

class LearnDialog : public ModalDialog, protected ControlListener {
public:
    static constexpr const char* title = "Input Controller Learn";

    LearnDialog(FormViewSite* owner, PreferencesHost* host);
    ~LearnDialog() override;

    // Shows the page, runs modally and, on OK, commits the pending edit. 1 OK, 0 Cancel.
    int32_t run(const WindowSpec& spec);

    InputPage& page() { return page_; }
    Form& buttonBar() { return buttons_; }

protected:
    bool onControlEvent(int32_t controlId, int32_t notification, const void* data) override;

private:
    PreferencesHost* host_;
    InputPage page_;
    Form buttons_;
};
