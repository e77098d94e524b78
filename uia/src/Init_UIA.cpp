/*
 * Starts the window layer in a fixed order and takes it down again. uiaInit checks versions, runs
 * the start steps and sets the initialised flag at the very end; on a failed step it calls uiaExit
 * to clear up what had been started.
 */
#include "uia/src/Init_UIA.h"

#include "uia/src/Cursor.h"
#include "uia/src/Drag.h"
#include "uia/src/KeyCodes.h"
#include "uia/src/WindowClasses.h"
#include "uia/src/WindowSystem.h"

#include "gp/src/Common/Init_GP.h"
#include "platform/video/VideoBackend.h"

#include <cstdio>

namespace {

// True from the end of a successful uiaInit until uiaExit, so it stays false while the steps are
// running.
bool initialised = false;

// The window back-end stands in for the system's window classes: nothing of the layer works without it.
bool startWindowSystem() {
    if (platform::videoBackend()) return true;
    std::fprintf(stderr, "uia: no display to open windows on\n");
    return false;
}

bool startSteps() {
    // The chain stops at the first step that fails, and the window system is installed once all of
    // them have succeeded.
    if (!initKeyTables() || !startWindowSystem() || !registerWindowClasses() || !loadCursors()) return false;
    installWindowSystem();
    return true;
}

} // namespace

void uiaCheckVersion(uint32_t version, uint32_t build) {
    if (version != uiaVersion) fatalError("Init_UIA", 186);
    // The low half of the build must be 49 and the high half 6: uiaBuild, 0x00060031, passes,
    // since 0x31 is 49.
    if ((build & 0xFFFF) != 49) fatalError("Init_UIA", 189);
    if (build < 0x00060000 || build > 0x0006FFFF) fatalError("Init_UIA", 192);
}

bool uiaInit(uint32_t version, uint32_t build) {
    gpCheckVersion(gpVersion, gpBuild);
    uiaCheckVersion(version, build);
    if (!startSteps()) {
        // uiaExit does not know which step failed and takes down everything, so its calls must
        // cope with parts that were not started.
        uiaExit();
        return false;
    }
    initialised = true;
    return true;
}

void uiaExit() {
    shutDownWindowSystem();
    releaseCursors();
    resetDragTypes();
    unregisterWindowClasses();
    // The back-end goes last, after the windows and cursors that depend on it.
    platform::shutDownVideo();
    initialised = false;
}

bool uiaInitialised() {
    return initialised;
}
