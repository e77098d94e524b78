/*
 * Starts the sample-rate converter library after checking the version words of three libraries,
 * and keeps a flag that makes a second start fatal until abExit clears it.
 */
#include "ab/src/Init_AB.h"

#include "dsp/src/Init_DSP.h"
#include "gp/src/Common/Init_GP.h"

namespace {

bool initialised = false;

} // namespace

void abCheckVersion(uint32_t version, uint32_t build) {
    if (version != abVersion) fatalError("Init_AB", 110);
    // The halves of the build word are compared apart, each with its own code.
    if ((build & 0xFFFF) != (abBuild & 0xFFFF)) fatalError("Init_AB", 113);
    if ((build >> 16) != (abBuild >> 16)) fatalError("Init_AB", 116);
}

bool abInit(uint32_t version, uint32_t build) {
    if (initialised) fatalError("Init_AB", 58);
    try {
        gpCheckVersion(gpVersion, gpBuild);
        dspCheckVersion(dspVersion, dspBuild);
        abCheckVersion(version, build);
        dspInit(dspVersion, dspBuild);
    } catch (...) {
        abExit();
        return false;
    }
    initialised = true;
    return true;
}

// Also the cleanup of a failed abInit, so dspExit can run without a completed dspInit.
void abExit() {
    dspExit();
    initialised = false;
}

bool abInitialised() {
    return initialised;
}
