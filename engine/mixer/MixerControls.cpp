/*
 * Scales integer control values to floats and hands each to the mixer model under a numeric
 * parameter id. Deck settings occupy adjacent ids, deck 0 at the first and deck 1 at the next, and
 * pass through setDeckParameter, which drops other deck numbers. Master and monitor settings go
 * straight to one id each. No control value is kept here; the resulting state lives in the mixer.
 */
#include "engine/mixer/MixerControls.h"

#include <algorithm>

namespace {

// Control value 128 becomes 128 / 255, about 0.502, so no integer input lands exactly on 0.5.
float level(int32_t value) {
    return static_cast<float>(std::clamp(value, 0, 255)) / 255.0f;
}
float onOff(int32_t state) {
    return state != 0 ? 1.0f : 0.0f;
}

// First mixer id of each EQ band's gain and kill pairs.
constexpr int32_t kEqGainId[3] = {17, 21, 25};
// Band 1 on deck 1 gives kill id 23 + 1 = 24.
constexpr int32_t kEqKillId[3] = {19, 23, 27};

} // namespace

float MixerControls::balance(int32_t value) {
    // Both halves are divided by 127 so that the ends are reached exactly: 0 gives -1, 64 gives
    // about -0.496 and 255 gives 1. Value 127 gives 0, just as 128 does.
    const int32_t v = std::clamp(value, 0, 255);
    if (v == 128) return 0.0f;
    return v < 128 ? v / 127.0f - 1.0f : (v - 128) / 127.0f;
}

void MixerControls::setDeckParameter(int32_t firstId, int deck, float value) {
    // Without this test, deck 2 with first id 9 would write id 11, which belongs to a different
    // setting.
    if (deck == 0 || deck == 1) mixer_.setParameter(firstId + deck, value);
}

void MixerControls::setCrossfader(int32_t value) {
    mixer_.setParameter(0, level(value));
}
// The mixer stores the mode without recomputing any gain, so it takes effect at the next
// setCrossfader call. The same holds for the curve.
void MixerControls::setCrossfaderMode(int32_t value) {
    mixer_.setParameter(39, value == 1 ? 1.0f : 0.0f);
}
void MixerControls::setCrossfaderCurve(int32_t value) {
    mixer_.setParameter(40, level(value));
}
void MixerControls::setMasterVolume(int32_t value) {
    mixer_.setParameter(1, level(value));
}
void MixerControls::setMasterLimiter(bool on) {
    mixer_.setParameter(2, on ? 1.0f : 0.0f);
}
void MixerControls::setMasterBalance(int32_t value) {
    mixer_.setParameter(49, balance(value));
}
void MixerControls::setMonitorVolume(int32_t value) {
    mixer_.setParameter(3, level(value));
}
void MixerControls::setMonitorLimiter(bool on) {
    mixer_.setParameter(4, on ? 1.0f : 0.0f);
}
void MixerControls::setMonitorCrossfader(int32_t value) {
    mixer_.setParameter(5, level(value));
}
void MixerControls::setMonitorOutputMode(int32_t mode) {
    mixer_.setParameter(6, static_cast<float>(std::clamp(mode, 0, 2)));
}

void MixerControls::setDeckMonitorCue(int deck, int32_t state) {
    setDeckParameter(7, deck, onOff(state));
}
void MixerControls::setDeckVolume(int deck, int32_t value) {
    setDeckParameter(9, deck, level(value));
}
void MixerControls::setDeckPfl(int deck, int32_t state) {
    setDeckParameter(11, deck, onOff(state));
}
void MixerControls::setDeckMute(int deck, int32_t state) {
    setDeckParameter(13, deck, onOff(state));
}
void MixerControls::setDeckPunchIn(int deck, int32_t state) {
    setDeckParameter(15, deck, static_cast<float>(std::clamp(state, 0, 2)));
}
void MixerControls::setEqGain(int deck, int band, int32_t value) {
    if (band >= 0 && band < 3) setDeckParameter(kEqGainId[band], deck, level(value));
}
void MixerControls::setEqKill(int deck, int band, int32_t state) {
    if (band >= 0 && band < 3) setDeckParameter(kEqKillId[band], deck, onOff(state));
}
void MixerControls::setFilterLowCut(int deck, int32_t value) {
    setDeckParameter(29, deck, level(value));
}
void MixerControls::setFilterWidth(int deck, int32_t value) {
    setDeckParameter(31, deck, level(value));
}
void MixerControls::setFilterResonance(int deck, int32_t value) {
    setDeckParameter(33, deck, level(value));
}
void MixerControls::setFilterAmount(int deck, int32_t value) {
    setDeckParameter(35, deck, level(value));
}
void MixerControls::setFilterNotchMode(int deck, int32_t state) {
    setDeckParameter(37, deck, onOff(state));
}
void MixerControls::setDeckGain(int deck, int32_t value) {
    setDeckParameter(45, deck, level(value));
}
void MixerControls::setEqActive(int deck, int32_t state) {
    setDeckParameter(47, deck, onOff(state));
}

void MixerControls::setClickPeriod(int32_t deck, int32_t period) {
    mixer_.setClickPeriod(deck, period);
}
