/*
 * Guards the toolkit's start and stop with two flags. xglInit checks versions, takes the region
 * pool and only then counts as started; a failure goes through xglExit, which gives back what was
 * taken.
 */
#include "xgl/src/Init_XGL.h"

#include "xgl/src/ControlKindRegistry.h"
#include "xgl/src/LineEditor.h"
#include "xgl/src/RegionPool.h"

#include "gp/src/Common/Init_GP.h"
#include "uia/src/Init_UIA.h"

namespace {

bool initialised = false;
bool holdsRegionPool = false;

bool startSteps() {
    holdsRegionPool = acquireRegionPool();
    return holdsRegionPool;
}

} // namespace

void xglCheckVersion(uint32_t version, uint32_t build) {
    // The build is tested in halves: 0x00060031 passes, its low half being 0x31, which is 49.
    if (version != xglVersion) fatalError("Init_XGL", 111);
    if ((build & 0xFFFF) != 49) fatalError("Init_XGL", 114);
    if ((build & 0xFFFF0000) != 0x00060000) fatalError("Init_XGL", 117);
}

bool xglInit(uint32_t version, uint32_t build) {
    if (initialised) fatalError("Init_XGL", 56);
    gpCheckVersion(gpVersion, gpBuild);
    uiaCheckVersion(uiaVersion, uiaBuild);
    xglCheckVersion(version, build);
    bool started = false;
    try {
        started = startSteps();
    } catch (...) {
        // An exception counts as a failed start and does not reach the caller.
        started = false;
    }
    if (!started) {
        xglExit();
        return false;
    }
    initialised = true;
    return true;
}

void xglExit() {
    clearControlKinds();
    textClipboard().clear();
    textClipboard().shrink_to_fit();
    // Released only while held, so a repeated exit cannot give the pool back twice.
    if (holdsRegionPool) releaseRegionPool();
    holdsRegionPool = false;
    initialised = false;
}

bool xglInitialised() {
    return initialised;
}
