#include "app/AppEntry.h"

#include "app/CxApp.h"

#include "collection/drives/CdAccess.h"
#include "engine/sources/CdLayerAccess.h"
#include "engine/sources/CdReader.h"
#include "gp/src/Common/Init_GP.h"
#include "gp/src/Common/RegistrySettings.h"
#include "gp/src/Common/SettingsStore.h"
#include "gp/src/Common/Volume.h"
#include "platform/video/DisplayCheck.h"
#include "uia/src/Init_UIA.h"
#include "xgl/src/Init_XGL.h"

#include <cstdio>

namespace {

std::string commandLine;
CdLayerAccess cdLayerAccess;

bool failed(const char* why) {
    std::fprintf(stderr, "SelvaneCX: %s\n", why);
    return false;
}

} // namespace

bool AppEntry::init() {
    outcome_ = Outcome::LibraryFailed;
    if (!gpInit(appGpVersion, appBuildWord))
        return failed("the general library did not start (out of memory or threads)");
    gpStarted_ = true;
    volumesStarted_ = initVolumes();
    auto* store = new RegistrySettings;
    store->open("SelvaneCX");
    if (!setSettingsStore(store)) delete store;

    if (!platform::displayExpected())
        return failed(
            "no display to open a window on (DISPLAY is not set); SELVANECX_VIDEO=headless runs without one");
    uiaStarted_ = true; // uiaExit also undoes a start that failed half-way
    if (!uiaInit(appUiaVersion, appBuildWord)) return failed("the window layer did not start");
    xglStarted_ = true;
    if (!xglInit(appXglVersion, appBuildWord)) return failed("the widget toolkit did not start");
    cdReaderStarted_ = startCdReader();
    if (cdReaderStarted_)
        setCdAccess(&cdLayerAccess);
    else
        debugPrint("SelvaneCX: the CD reader did not start; audio CDs cannot be played\n");

    outcome_ = Outcome::OpenFailed;
    auto* app = new CxApp;
    bool opened = registerMainModule(app);
    if (opened)
        outcome_ = Outcome::Opened;
    else if (app->wasSecondStart())
        outcome_ = Outcome::SecondInstance;
    return opened;
}

void AppEntry::exit(bool) {
    if (CxApp* app = theApp()) app->close();
    deleteMainModule();
    stopLibraries();
}

void AppEntry::stopLibraries() {
    if (cdReaderStarted_) {
        setCdAccess(nullptr);
        stopCdReader();
    }
    cdReaderStarted_ = false;
    if (xglStarted_) xglExit();
    xglStarted_ = false;
    if (uiaStarted_) uiaExit();
    uiaStarted_ = false;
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
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!commandLine.empty()) commandLine += ' ';
        commandLine += argv[i];
    }
}

const std::string& processCommandLine() {
    return commandLine;
}
