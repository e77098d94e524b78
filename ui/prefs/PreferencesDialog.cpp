/*
 * Builds two modal dialogs out of separately loaded forms stacked in a view, and carries the
 * pages' fields through the modal loop. The constructors load and append the forms and register as
 * listener on the bars; run then has the pages show their fields, blocks in runModal, and commits
 * edits or reads pages back only after OK. Clicks on the bars arrive in onControlEvent, which ends
 * the loop or calls showPage. The caller must fill the fields before run; the tab last shown
 * passes to later dialogs through lastTab.
 */
#include "ui/prefs/PreferencesDialog.h"

#include "resources/forms/PreferencesForms.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/FormView.h"
#include "xgl/src/Switch.h"

namespace {

constexpr int32_t tabIds[] = {preferencesTabsForm::audio, preferencesTabsForm::player,
                              preferencesTabsForm::input, preferencesTabsForm::appearance,
                              preferencesTabsForm::browser};

// Adds or removes one listener on the named controls. An id the form does not have is skipped, so
// the destructors can pass the same ids as the constructors.
void listenTo(Form& form, ControlListener* listener, std::initializer_list<int32_t> ids, bool add) {
    for (int32_t id : ids)
        if (Control* control = form.findControl(id)) {
            if (add)
                control->addListener(listener);
            else
                control->removeListener(listener);
        }
}

// The provider is set before load, which needs it to find the form. The order of the calls fixes
// the order in the stack.
void loadInto(ModalDialog& dialog, Form& form, int32_t id, bool shown) {
    form.setResourceProvider(dialog.site().provider());
    form.load(id);
    dialog.view()->appendForm(&form, shown);
}

} // namespace

int32_t& PreferencesDialog::lastTab() {
    static int32_t tab = preferencesTabsForm::audio;
    return tab;
}

PreferencesDialog::PreferencesDialog(FormViewSite* owner, PreferencesHost* host)
    : ModalDialog(owner, nullptr, true), host_(host) {
    setAcceptOnEnter(false);
    setCancelOnEscape(true);
    // The view stacks its shown forms: the tab bar, the one page shown, the button bar.
    loadInto(*this, tabs_, preferencesTabsForm::id, true);
    loadInto(*this, audio_, audioPageForm::id, false);
    loadInto(*this, player_, playerPageForm::id, false);
    loadInto(*this, input_, inputPageForm::id, false);
    loadInto(*this, appearance_, appearancePageForm::id, false);
    loadInto(*this, browser_, browserPageForm::id, false);
    loadInto(*this, buttons_, dialogButtonsForm::id, true);
    listenTo(tabs_, this, {tabIds[0], tabIds[1], tabIds[2], tabIds[3], tabIds[4]}, true);
    listenTo(buttons_, this, {dialogButtonsForm::ok, dialogButtonsForm::cancel}, true);
    // shownTab_ is still 0 here, which is no tab's id, so this first call does bring a page into
    // view.
    showPage(lastTab());
}

PreferencesDialog::~PreferencesDialog() {
    listenTo(tabs_, this, {tabIds[0], tabIds[1], tabIds[2], tabIds[3], tabIds[4]}, false);
    listenTo(buttons_, this, {dialogButtonsForm::ok, dialogButtonsForm::cancel}, false);
    // The forms are members and die before the ModalDialog base, so the view must let go of them
    // here. The casts give the list one element type.
    for (Form* form : {static_cast<Form*>(&tabs_), static_cast<Form*>(&audio_), static_cast<Form*>(&player_),
                       static_cast<Form*>(&input_), static_cast<Form*>(&appearance_),
                       static_cast<Form*>(&browser_), &buttons_})
        view()->removeForm(form);
}

Form* PreferencesDialog::pageOfTab(int32_t tab) {
    switch (tab) {
    case preferencesTabsForm::audio:
        return &audio_;
    case preferencesTabsForm::player:
        return &player_;
    case preferencesTabsForm::input:
        return &input_;
    case preferencesTabsForm::appearance:
        return &appearance_;
    case preferencesTabsForm::browser:
        return &browser_;
    default:
        return nullptr;
    }
}

int32_t PreferencesDialog::showPage(int32_t tab) {
    if (!pageOfTab(tab)) tab = preferencesTabsForm::audio;
    if (tab != shownTab_) {
        // The button bar stays last: it leaves the stack while the page changes.
        view()->showForm(&buttons_, false);
        for (int32_t id : tabIds)
            if (id != tab) view()->showForm(pageOfTab(id), false);
        view()->showForm(pageOfTab(tab), true);
        view()->showForm(&buttons_, true);
    }
    // Done even when the page stays the same: clicking the tab already shown may have changed its
    // switch, and this sets it on again.
    for (int32_t id : tabIds)
        if (auto* control = dynamic_cast<Switch*>(tabs_.findControl(id)))
            control->setValue(id == tab ? 1 : 0);
    shownTab_ = tab;
    lastTab() = tab;
    return 1;
}

int32_t PreferencesDialog::run(const WindowSpec& spec) {
    audio_.init(host_);
    input_.init(host_);
    player_.init();
    appearance_.init();
    browser_.init(host_);
    const int32_t result = runModal(spec, 0);
    // Any result but 1 counts as Cancel. The fields that listeners kept current have changed by
    // then, so the caller must go by the return value. The audio page has nothing to read back.
    if (result == 1) {
        input_.commitEdit();
        player_.readBack();
        appearance_.readBack();
        browser_.readBack();
    }
    return result == 1 ? 1 : 0;
}

bool PreferencesDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    // Both bars report here by control id alone, so the button ids and the tab ids must stay
    // distinct.
    switch (controlId) {
    case dialogButtonsForm::ok:
        onOk();
        return true;
    case dialogButtonsForm::cancel:
        onCancel();
        return true;
    default:
        break;
    }
    for (int32_t id : tabIds)
        if (id == controlId) showPage(id);
    return true;
}

// ---------------------------------------------------------------------------------------------------------

LearnDialog::LearnDialog(FormViewSite* owner, PreferencesHost* host)
    : ModalDialog(owner, nullptr, true), host_(host) {
    setAcceptOnEnter(false);
    setCancelOnEscape(true);
    loadInto(*this, page_, inputPageForm::id, true);
    loadInto(*this, buttons_, dialogButtonsForm::id, true);
    listenTo(buttons_, this, {dialogButtonsForm::ok, dialogButtonsForm::cancel}, true);
}

LearnDialog::~LearnDialog() {
    listenTo(buttons_, this, {dialogButtonsForm::ok, dialogButtonsForm::cancel}, false);
    view()->removeForm(&page_);
    view()->removeForm(&buttons_);
}

int32_t LearnDialog::run(const WindowSpec& spec) {
    page_.init(host_);
    const int32_t result = runModal(spec, 0);
    if (result == 1) page_.commitEdit();
    return result == 1 ? 1 : 0;
}

bool LearnDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    if (controlId == dialogButtonsForm::ok) onOk();
    if (controlId == dialogButtonsForm::cancel) onCancel();
    return true;
}
