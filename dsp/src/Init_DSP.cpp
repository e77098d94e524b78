/*
 * Guards start and stop with one flag: dspInit sets it only after the gp check and its own version
 * checks return, so a second start needs dspExit first.
 */
#include "dsp/src/Init_DSP.h"

#include "gp/src/Common/Init_GP.h"

namespace {

bool initialised = false;

} // namespace

void dspCheckVersion(uint32_t version, uint32_t build) {
    if (version != dspVersion) fatalError("Init_DSP", 95);
    // The low half is compared first, so a build word differing in both halves reports 98.
    if ((build & 0xFFFF) != (dspBuild & 0xFFFF)) fatalError("Init_DSP", 98);
    if ((build >> 16) != (dspBuild >> 16)) fatalError("Init_DSP", 101);
}

bool dspInit(uint32_t version, uint32_t build) {
    if (initialised) fatalError("Init_DSP", 53);
    gpCheckVersion(gpVersion, gpBuild);
    dspCheckVersion(version, build);
    initialised = true;
    return true;
}

void dspExit() {
    initialised = false;
}

bool dspInitialised() {
    return initialised;
}
