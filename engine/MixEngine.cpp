/*
 * Fills the control registry, handing parameters to the recorder as the table is built, and ties
 * the engine core, the recorder's lock and the analysis players to one start and stop. stop takes
 * these down in the reverse order of start.
 */
#include "engine/MixEngine.h"

#include "engine/controls/ControlId.h"

MixEngine::MixEngine() {
    buildControlParameterTable(registry_, internals_, [this](ControlParameter& parameter, bool overridable) {
        mixRecorder_.addRecordedParameter(&parameter, overridable);
    });
}

MixEngine::~MixEngine() {
    if (running_) stop();
}

int32_t MixEngine::start() {
    if (running_) return 1;
    running_ = engineCore_.start();
    mixRecorder_.createLock();
    setAnalysisPlayerFactory(&analysisPlayers_);
    return 1;
}

int32_t MixEngine::stop() {
    setAnalysisPlayerFactory(nullptr);
    mixRecorder_.destroyLock();
    engineCore_.stop();
    running_ = false;
    return 1;
}

void MixEngine::setTimeStretchMode(int32_t mode) {
    timeStretchMode_.store(mode, std::memory_order_relaxed);
    if (mode == 0)
        for (int slot = 0; slot < 2; ++slot)
            registry_.set(ControlDeckTimeStretchOn, slot, 0, true, true);
    // Modes 0 and 1 both give (true, false), 2 gives (false, false) and 3 gives (true, true).
    engineCore_.setStretchQuality(mode != 2, mode == 3);
}

void MixEngine::advanceBeatPhase(float ms) {
    float phase = beatPhase_.load(std::memory_order_relaxed) +
                  static_cast<float>(masterBpm_.load(std::memory_order_relaxed) * ms * (1.0 / 60000.0));
    // At 120 BPM, 10 ms add 0.02, so a phase of 0.49 becomes 0.51 and wraps to -0.49.
    while (phase > 0.5f)
        phase -= 1.0f;
    beatPhase_.store(phase, std::memory_order_relaxed);
}
