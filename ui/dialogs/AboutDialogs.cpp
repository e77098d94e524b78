/*
 * Builds two modal dialogs from form resources and turns control events into page switches, link
 * openings or a stored choice. The about dialog loads its pages up front, and each event is
 * matched against tables keyed by the current page, so current_ decides what a control id means.
 * The reset dialog has a single form and records the answer before it closes, for the caller to
 * read afterwards. Both register themselves as control listeners in the constructor and unregister
 * in the destructor.
 */
#include "ui/dialogs/AboutDialogs.h"

#include "resources/forms/AboutForms.h"
#include "resources/forms/ResetForm.h"

#include "xgl/src/ControlEvents.h"
#include "xgl/src/FormView.h"
#include "xgl/src/Label.h"

#include "uia/src/Application.h"

AboutDialog::AboutDialog(FormViewSite* owner, bool altPage, LinkOpener openLink)
    : ModalDialog(owner, nullptr, true), openLink_(std::move(openLink)) {
    // Slot i of pages_ holds the form numbered loadOrder[i]; pageForm and currentPage rely on this
    // pairing to translate between forms and numbers.
    for (size_t i = 0; i < pages_.size(); ++i) {
        const int32_t number = aboutForms::loadOrder[i];
        auto page = std::make_unique<Form>();
        page->setResourceProvider(site().provider());
        page->setBuiltInPicturesOnly(true);
        page->load(number);
        const bool shown = number == (altPage ? aboutForms::altPage : aboutForms::firstPage);
        view()->appendForm(page.get(), shown);
        if (shown) current_ = page.get();
        pages_[i] = std::move(page);
    }
    // A missing control or one that is not a Label gives a null cast, and its text is then left as
    // loaded.
    if (Form* first = pageForm(aboutForms::firstPage)) {
        if (auto* label = dynamic_cast<Label*>(first->findControl(aboutForms::versionLabel)))
            label->setTextString(versionText());
        if (auto* label = dynamic_cast<Label*>(first->findControl(aboutForms::dateLabel)))
            label->setTextString(dateText);
    }
    auto listen = [this](int32_t page, int32_t id) {
        if (Form* form = pageForm(page))
            if (Control* control = form->findControl(id)) control->addListener(this);
    };
    for (const auto& close : aboutForms::closes)
        listen(close.page, close.control);
    for (const auto& tab : aboutForms::tabs)
        listen(tab.page, tab.control);
    for (const auto& link : aboutForms::links)
        listen(link.page, link.control);
}

// Listeners and forms are detached here, while pages_ still owns the forms; the members are
// destroyed only after this body.
AboutDialog::~AboutDialog() {
    for (auto& page : pages_) {
        for (Control* control : page->controls())
            control->removeListener(this);
        view()->removeForm(page.get());
    }
}

std::string AboutDialog::versionText() {
    std::string version;
    Application* application = Application::instance();
    // The tests short-circuit, so a missing application, a failed query and an empty result all
    // end in the placeholder.
    if (!application || !application->getFileVersion(version) || version.empty()) version = unknownVersion;
    return "Version " + version;
}

bool AboutDialog::handleEvent(int32_t id, void* data) {
    return ModalDialog::handleEvent(id, data);
}

Form* AboutDialog::pageForm(int32_t page) const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (aboutForms::loadOrder[i] == page) return pages_[i].get();
    return nullptr;
}

int32_t AboutDialog::currentPage() const {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].get() == current_) return aboutForms::loadOrder[i];
    return 0;
}

// An unknown number falls back to the current form, so the switch is then from that form to
// itself.
int32_t AboutDialog::showPage(int32_t page) {
    Form* target = pageForm(page);
    if (!target) target = current_;
    view()->switchForms(current_, target);
    current_ = target;
    return 1;
}

bool AboutDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    const int32_t page = currentPage();
    // Checked before the notification filter, so a close control ends the dialog on whatever
    // notification it sends.
    for (const auto& close : aboutForms::closes)
        if (close.page == page && close.control == controlId) {
            // The loop variable hides the method of the same name, hence the explicit this.
            this->close();
            return true;
        }
    if (notification != NotifyActivated) return true;
    for (const auto& tab : aboutForms::tabs)
        if (tab.page == page && tab.control == controlId) {
            showPage(tab.target);
            return true;
        }
    for (const auto& link : aboutForms::links)
        if (link.page == page && link.control == controlId) {
            // Calling an empty std::function would throw, so without an opener the link does
            // nothing.
            if (openLink_) openLink_(link.stringId, link.stringId == aboutForms::readmeString);
            return true;
        }
    return true;
}

ResetDialog::ResetDialog(FormViewSite* owner) : ModalDialog(owner, nullptr, true) {
    form_.setResourceProvider(site().provider());
    form_.load(resetForm::id);
    view()->appendForm(&form_, true);
    for (int32_t id : {resetForm::resetPlayMarkers, resetForm::clearPlaylist, resetForm::cancel})
        if (Control* control = form_.findControl(id)) control->addListener(this);
}

ResetDialog::~ResetDialog() {
    for (int32_t id : {resetForm::resetPlayMarkers, resetForm::clearPlaylist, resetForm::cancel})
        if (Control* control = form_.findControl(id)) control->removeListener(this);
}

bool ResetDialog::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return true;
    switch (controlId) {
    case resetForm::resetPlayMarkers:
        choice_ = ResetPlayMarkers;
        break;
    case resetForm::clearPlaylist:
        choice_ = ClearPlaylist;
        break;
    // Cancel leaves choice_ at None (0) but still reaches close below; an unlisted control returns
    // without closing.
    case resetForm::cancel:
        break;
    default:
        return true;
    }
    close();
    return true;
}
