#include "engine/analysis/ReplayGainMeter.h"

#include <replaygain/gain_analysis.h>

namespace {

// The reference loudness of the analysis in dB. The analysis library as packaged answers the title's
// loudness itself rather than the change that brings it to the reference, so the gain is taken from it.
constexpr double referenceDb = 64.82;

std::mutex& analysisLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

ReplayGainMeter::ReplayGainMeter() : lock_(analysisLock()) {
    ready_ = gain_init_analysis(44100) == INIT_GAIN_ANALYSIS_OK;
}

void ReplayGainMeter::add(const double* left, const double* right, size_t frames) {
    if (ready_ && frames > 0) gain_analyze_samples(left, right, frames, 2);
}

bool ReplayGainMeter::titleGain(double& gainDb) {
    if (!ready_) return false;
    const double loudness = gain_get_title();
    if (loudness == GAIN_NOT_ENOUGH_SAMPLES) return false;
    gainDb = referenceDb - loudness;
    return true;
}
