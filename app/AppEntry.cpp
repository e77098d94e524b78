/*
 * Brings the process up and down. init starts the libraries one after another, then makes the
 * application object and registers it as main module; exit closes and deletes that object before
 * stopLibraries undoes the starts in reverse. A flag per library records how far init came, so
 * exit also works after an early return. outcome_ is set ahead of each stage to the failure that
 * stage would mean, and replaced once more is known.
 */
#include "app/AppEntry.h"

#include "app/AppUi.h"
#include "app/CxApp.h"

#include "ab/src/Init_AB.h"
#include "collection/drives/CdAccess.h"
#include "engine/sources/CdLayerAccess.h"
#include "engine/sources/CdReader.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"
#include "gp/src/Common/Volume.h"
#include "platform/msgbox/MessageBoxBackend.h"
#include "platform/video/DisplayCheck.h"
#include "uia/src/Init_UIA.h"
#include "xgl/src/Init_XGL.h"

namespace {

std::string commandLine;
CdLayerAccess cdLayerAccess;

// The start-up cannot go on: the user is told why (on the screen once there is one, else on stderr, one
// line).
bool failed(const char* why) {
    platform::MessageBoxRequest request;
    request.caption = "SelvaneCX";
    request.text = why;
    request.buttons = {platform::MessageBoxAnswer::Ok};
    platform::showMessageBox(request);
    return false;
}

} // namespace

bool AppEntry::init() {
    outcome_ = Outcome::LibraryFailed;
    // A library start that fails ends the start-up here with a message: going on would only crash later.
    if (!gpInit(appGpVersion, appBuildWord))
        return failed(
            "The program cannot start: its general library did not start (out of memory or threads).");
    // Set only after gpInit succeeded, unlike the uia, xgl and ab flags, which are set before
    // their calls: a failed gpInit is not followed by gpExit.
    gpStarted_ = true;
    volumesStarted_ = initVolumes();
    auto* store = new RegistrySettings;
    store->open("SelvaneCX");
    // A store that is refused stays ours and is deleted here; an accepted one is let go by
    // releaseSettingsStore in stopLibraries.
    if (!setSettingsStore(store)) delete store;

    if (!platform::displayExpected())
        return failed("No display to open a window on (DISPLAY is not set); SELVANECX_VIDEO=headless runs "
                      "without one.");
    uiaStarted_ = true; // each library's exit also undoes a start that failed half-way
    if (!uiaInit(appUiaVersion, appBuildWord))
        return failed("The program cannot start: its window layer did not start.");
    xglStarted_ = true;
    if (!xglInit(appXglVersion, appBuildWord))
        return failed("The program cannot start: its widget toolkit did not start.");
    abStarted_ = true;
    if (!abInit(appAbVersion, appBuildWord))
        return failed("The program cannot start: its audio layer did not start.");
    // The one library start that may fail without ending init: CD access is then simply not
    // installed.
    cdReaderStarted_ = startCdReader();
    if (cdReaderStarted_)
        setCdAccess(&cdLayerAccess);
    else
        debugPrint("SelvaneCX: the CD reader did not start; audio CDs cannot be played\n");

    // From here the libraries are up, so a false result means the open failed, unless
    // wasSecondStart narrows it to SecondInstance.
    outcome_ = Outcome::OpenFailed;
    CxApp* app = makeApplication();
    installAppUi(*app);
    bool opened = registerMainModule(app);
    if (opened)
        outcome_ = Outcome::Opened;
    else if (app->wasSecondStart())
        outcome_ = Outcome::SecondInstance;
    return opened;
}

CxApp* AppEntry::makeApplication() {
    return new CxApp;
}

void AppEntry::exit(bool) {
    // Null when init returned before registering the application; the remaining steps still run.
    if (CxApp* app = theApp()) app->close();
    removeAppUi();
    deleteMainModule();
    stopLibraries();
}

void AppEntry::stopLibraries() {
    if (cdReaderStarted_) {
        // Taken away before the reader stops, so that no new CD access is routed to a stopped
        // reader.
        setCdAccess(nullptr);
        stopCdReader();
    }
    cdReaderStarted_ = false;
    if (abStarted_) abExit();
    abStarted_ = false;
    if (xglStarted_) xglExit();
    xglStarted_ = false;
    if (uiaStarted_) uiaExit();
    uiaStarted_ = false;
    // The settings store is released while the general library is still running.
    releaseSettingsStore();
    if (volumesStarted_) exitVolumes();
    volumesStarted_ = false;
    if (gpStarted_) gpExit();
    gpStarted_ = false;
}

CxApp* theApp() {
    Application* application = Application::instance();
    return application ? dynamic_cast<CxApp*>(application->mainModule()) : nullptr;
}

void setProcessCommandLine(int argc, const char* const* argv) {
    commandLine.clear();
    // Starts at 1 to leave out the program name: {"prog", "a", "b"} gives "a b".
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argv[i];
    }
}

const std::string& processCommandLine() {
    return commandLine;
}
