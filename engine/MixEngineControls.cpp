// The pass of applyControls and its mixer steps; the deck steps are in MixEngineTempo.cpp and
// MixEngineDeckMoves.cpp.
#include "engine/controls/ControlId.h"
#include "engine/MixEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// The controls act on decks 0 and 1; the preview deck, number 2, is outside these loops.
constexpr int turntables = MixControlState::decks;

} // namespace

// Asking uses the flag up, so a second question about the same slot gives false until the flag is
// raised again. An id the registry does not know counts as unchanged.
bool MixEngine::changed(int32_t id, int slot) {
    ControlParameter* parameter = registry_.find(id);
    return parameter != nullptr && parameter->takeFlags(slot, ControlParameter::kEngineFlag);
}

bool MixEngine::pending(int32_t id, int slot) const {
    const ControlParameter* parameter = registry_.find(id);
    return parameter != nullptr && (parameter->flags(slot) & ControlParameter::kEngineFlag) != 0;
}

// With engine set, a step later in the same pass sees the value as a change; applyAutoGain reaches
// the mixer through applyDeckMixer in this way.
void MixEngine::put(int32_t id, int slot, int32_t v, bool engine) {
    registry_.set(id, slot, v, true, engine);
}

void MixEngine::store(int32_t id, int slot, int32_t v) {
    // No flag goes up, so a value forced here does not come back as a change in the next pass.
    if (ControlParameter* parameter = registry_.find(id)) parameter->setValue(slot, v);
}

// The order of the steps carries data. The focus looks at the cross-fader before its flag is taken
// below, the masters and the automatic gain write deck gains that applyDeckMixer then sends on,
// and the clocks and hasBpm are brought up to date before the sync and tempo steps.
void MixEngine::applyControls(float elapsedMs) {
    applyFocus();
    onRunStop(registry_.find(ControlRunStop));
    applyMasters();
    applyMonitor();
    applyRanges();
    if (changed(ControlXFaderCurve, 0)) engineCore_.setCrossfaderCurve(value(ControlXFaderCurve, 0));
    if (changed(ControlXFader, 0)) engineCore_.setCrossfader(value(ControlXFader, 0));
    for (int deck = 0; deck < turntables; ++deck)
        applyPlayAndSeek(deck);
    advanceClocks(elapsedMs);
    applySync();
    for (int deck = 0; deck < turntables; ++deck)
        applyTempoSteps(deck);
    applyPitchOld();
    for (int deck = 0; deck < turntables; ++deck) {
        applyKeySteps(deck);
        applyTempoAndKey(deck);
        applyBends(deck);
    }
    // A nonzero value freezes the current difference with its sign turned, so a phaseDifference of
    // 0.1 gives an offset of -0.1; zero clears the offset.
    for (int deck = 0; deck < turntables; ++deck)
        if (changed(ControlDeckTempoSyncSet, deck))
            control_.syncOffset[deck] =
                value(ControlDeckTempoSyncSet, deck) != 0 ? -control_.phaseDifference[deck] : 0.0f;
    for (int deck = 0; deck < turntables; ++deck) {
        applyAutoGain(deck);
        applyDeckMixer(deck);
    }
    for (int deck = 0; deck < turntables; ++deck) {
        applySkips(deck);
        applyCues(deck);
        applyBeatLoop(deck);
        applyScratch(deck);
    }
}

// The cross-fader's side chooses the focused deck; the fader itself is applied with the masters.
void MixEngine::applyFocus() {
    // Only peeks at the flag: taking it here would keep the new position from reaching the mixer.
    if (crossfaderFocusMode == 0 || !pending(ControlXFader, 0)) return;
    const int32_t x = value(ControlXFader, 0);
    // From 64 to 192 the focus stays where it was, so small moves around the centre do not flip
    // it: 200 followed by 128 leaves deck 1 focused, which mode 2 writes as 0.
    if (x < 64) control_.focus = 0;
    if (x > 192) control_.focus = 1;
    put(ControlDeckFocusSelect, 0, crossfaderFocusMode == 2 ? 1 - control_.focus : control_.focus, true);
}

void MixEngine::applyMasters() {
    if (changed(ControlMasterVolume, 0)) engineCore_.setMasterVolume(value(ControlMasterVolume, 0));
    if (changed(ControlMasterLimiter, 0)) engineCore_.setMasterLimiter(value(ControlMasterLimiter, 0) != 0);
    if (changed(ControlMasterBalance, 0)) engineCore_.setMasterBalance(value(ControlMasterBalance, 0));
    // Switching off touches only the decks whose automatic gain stands at 1 and returns their gain
    // to 128, the value applyAutoGain computes for a factor of 1.0. A deck already under manual
    // gain keeps its setting.
    if (changed(ControlMasterAutoGain, 0)) {
        const bool on = value(ControlMasterAutoGain, 0) != 0;
        for (int deck = 0; deck < turntables; ++deck) {
            if (on) {
                put(ControlDeckGainAuto, deck, 1, true);
            } else if (value(ControlDeckGainAuto, deck) == 1) {
                put(ControlDeckGainAuto, deck, 0, true);
                put(ControlDeckGain, deck, 128, true);
            }
        }
    }
    if (changed(ControlMonitorLimiter, 0))
        engineCore_.setMonitorLimiter(value(ControlMonitorLimiter, 0) != 0);
}

void MixEngine::applyMonitor() {
    // Returns with the flags below untouched, so changes made during the override are applied in
    // the first pass after it ends.
    if (monitorOverride) {
        engineCore_.setMonitorOutputMode(2);
        return;
    }
    if (changed(ControlMonitorOutputMode, 0))
        engineCore_.setMonitorOutputMode(value(ControlMonitorOutputMode, 0));
    if (changed(ControlMonitorVolume, 0)) engineCore_.setMonitorVolume(value(ControlMonitorVolume, 0));
    if (changed(ControlMonitorXFader, 0)) engineCore_.setMonitorCrossfader(value(ControlMonitorXFader, 0));
    if (changed(ControlXFaderMode, 0)) engineCore_.setCrossfaderMode(value(ControlXFaderMode, 0));
}

void MixEngine::applyRanges() {
    if (changed(ControlDeckTempoRangeMode, 0)) {
        const int32_t mode = value(ControlDeckTempoRangeMode, 0);
        const float range = mode <= 0 ? 0.35f : mode == 1 ? 0.5f : 1.0f;
        for (int deck = 0; deck < turntables; ++deck)
            engineCore_.deck(deck).setTempoRange(range);
    }
    if (changed(ControlDeckPitchScratchSound, 0))
        for (int deck = 0; deck < turntables; ++deck)
            engineCore_.deck(deck).setScratchSound(value(ControlDeckPitchScratchSound, 0) != 0);
}

void MixEngine::advanceClocks(float ms) {
    control_.engineClockMs += ms;
    // The engine clock moves in every pass, the run clock only while ControlRunStop is nonzero.
    if (value(ControlRunStop, 0) != 0) control_.runClockMs += ms;
    advanceBeatPhase(ms);
    for (int deck = 0; deck < turntables; ++deck)
        control_.hasBpm[deck] = engineCore_.deck(deck).bpmQuality() > 0.05f;
}

void MixEngine::applyAutoGain(int deck) {
    // autoGain keeps its last value while this is off, and smoothing resumes from there.
    if (value(ControlDeckGainAuto, deck) == 0) return;
    float factor = engineCore_.autoGainFactor(deck, autoGainSource == 2);
    // A fall covers 1% of the gap in each pass: previous 2.0 and factor 1.0 give 1.99. Its speed
    // therefore depends on how often the pass runs.
    const float previous = control_.autoGain[deck];
    // Falls are smoothed, rises taken at once, so a loud passage is never boosted.
    if (factor <= previous) factor = 0.99f * previous + 0.01f * factor;
    // Keeps the logarithm below within -1 to 1 after the division by log 4, and is applied before
    // the factor is stored, so the smoothing starts from a bounded value too.
    factor = std::clamp(factor, 0.25f, 4.0f);
    control_.autoGain[deck] = factor;
    // A logarithmic scale with 128 in the middle: 0.25 gives 0, 1.0 gives 128, 2.0 gives 192, and
    // 4.0 gives 256, which the clamp brings down to 255.
    const int32_t gain = int32_t((std::log(factor) / std::log(4.0f) + 1.0f) * 128.0f);
    put(ControlDeckGain, deck, std::clamp(gain, 0, 255), true);
}

// A mixer control: applied when changed; with the monitor override first forced to its neutral value.
void MixEngine::applyMixerControl(int32_t id, int deck, int32_t neutral,
                                  void (EngineCore::*setter)(int, int32_t)) {
    // Without a change nothing is forced either. With one, the neutral value is stored before the
    // setter's argument is read, so the setter receives the neutral value.
    if (!changed(id, deck)) return;
    if (monitorOverride && neutral >= 0) store(id, deck, neutral);
    (engineCore_.*setter)(deck, value(id, deck));
}

void MixEngine::applyDeckMixer(int deck) {
    // A negative neutral value exempts a control from the monitor override.
    constexpr int32_t free = -1;
    applyMixerControl(ControlDeckGain, deck, free, &EngineCore::setDeckGain);
    applyMixerControl(ControlDeckVolume, deck, 255, &EngineCore::setDeckVolume);
    applyMixerControl(ControlEqActive, deck, 0, &EngineCore::setEqActive);
    // Relies on the three band ids following one another, for the gains and for the kills. These
    // setters take a band as well, so they cannot go through applyMixerControl and repeat its
    // steps with neutral values of 128 and 0.
    for (int band = 0; band < 3; ++band) {
        if (changed(ControlEqLow + band, deck)) {
            if (monitorOverride) store(ControlEqLow + band, deck, 128);
            engineCore_.setEqGain(deck, band, value(ControlEqLow + band, deck));
        }
        if (changed(ControlEqLowKill + band, deck)) {
            if (monitorOverride) store(ControlEqLowKill + band, deck, 0);
            engineCore_.setEqKill(deck, band, value(ControlEqLowKill + band, deck));
        }
    }
    applyMixerControl(ControlFilterNotchMode, deck, free, &EngineCore::setFilterNotchMode);
    // Must stand before the amount is applied, so that the value written here goes out in the same
    // pass: 1 becomes 255 and 0 stays 0, replacing an amount set at the same time.
    if (changed(ControlFilterActive, deck))
        put(ControlFilterAmount, deck, value(ControlFilterActive, deck) * 255, true);
    applyMixerControl(ControlFilterAmount, deck, free, &EngineCore::setFilterAmount);
    applyMixerControl(ControlFilterLowCut, deck, free, &EngineCore::setFilterLowCut);
    applyMixerControl(ControlFilterWidth, deck, free, &EngineCore::setFilterWidth);
    applyMixerControl(ControlFilterResonance, deck, free, &EngineCore::setFilterResonance);
    applyMixerControl(ControlDeckPunchIn, deck, 0, &EngineCore::setDeckPunchIn);
    applyMixerControl(ControlDeckMute, deck, 0, &EngineCore::setDeckMute);
    applyMixerControl(ControlDeckPfl, deck, free, &EngineCore::setDeckPfl);
    applyMixerControl(ControlDeckMonitorCue, deck, free, &EngineCore::setDeckMonitorCue);
}
