/*
 * Connects the header's switches to the application: attachListeners looks the controls up by id,
 * so the form has to be loaded first, and each activation then arrives in onControlEvent, which
 * calls the matching application command directly.
 */
#include "program/window/HeaderPanel.h"

#include "app/DjApp.h"
#include "resources/forms/HeaderForm.h"

#include "xgl/src/Control.h"

void HeaderPanel::attachListeners() {
    for (int32_t id : {headerForm::aboutSecondPage, headerForm::logo, headerForm::minimise,
                       headerForm::fullscreen, headerForm::quit, headerForm::preferences})
        if (Control* control = findControl(id)) control->addListener(this);
}

bool HeaderPanel::onControlEvent(int32_t controlId, int32_t notification, const void*) {
    if (notification != NotifyActivated) return false;
    switch (controlId) {
    case headerForm::logo:
        app_.showAbout(false);
        return false;
    case headerForm::fullscreen:
        app_.toggleFullscreen();
        return false;
    case headerForm::minimise:
        app_.minimize();
        return false;
    case headerForm::aboutSecondPage:
        app_.showAboutAltPage();
        return false;
    case headerForm::quit:
        app_.requestQuit(false);
        // The one case that returns true; the others return false even after acting.
        return true;
    case headerForm::preferences:
        app_.showPreferences();
        return false;
    default:
        return false;
    }
}
