#pragma once

#include "engine/mixer/MixerDsp.h"

#include <cstdint>

// The mixer setters of the engine core: they take control values as the parameter table gives them (8-bit
// values, or 0/1 and 0/1/2 states) and a deck, and feed the mixer model. Deck numbers other than 0 and 1,
// and EQ bands other than 0..2, change nothing; values outside 0..255 are taken at the nearest end.
//
// Threads: as the mixer model, on whichever thread applies the controls. Does not own the mixer.
class MixerControls {
public:
    explicit MixerControls(MixerDsp& mixer) : mixer_(mixer) {}

    void setCrossfader(int32_t value);
    void setCrossfaderMode(int32_t value);
    void setCrossfaderCurve(int32_t value);
    void setMasterVolume(int32_t value);
    void setMasterLimiter(bool on);
    void setMasterBalance(int32_t value);
    void setMonitorVolume(int32_t value);
    void setMonitorLimiter(bool on);
    void setMonitorCrossfader(int32_t value);
    void setMonitorOutputMode(int32_t mode);

    void setDeckVolume(int deck, int32_t value);
    void setDeckGain(int deck, int32_t value);
    void setDeckMute(int deck, int32_t state);
    void setDeckPunchIn(int deck, int32_t state);
    void setDeckPfl(int deck, int32_t state);
    void setDeckMonitorCue(int deck, int32_t state);
    void setEqActive(int deck, int32_t state);
    void setEqGain(int deck, int band, int32_t value);
    void setEqKill(int deck, int band, int32_t state);
    void setFilterLowCut(int deck, int32_t value);
    void setFilterWidth(int deck, int32_t value);
    void setFilterResonance(int deck, int32_t value);
    void setFilterAmount(int deck, int32_t value);
    void setFilterNotchMode(int deck, int32_t state);

    void setClickPeriod(int32_t deck, int32_t period);

    // Master balance -1..1 for a control value: 128 is the centre.
    static float balance(int32_t value);

private:
    void setDeckParameter(int32_t firstId, int deck, float value);

    MixerDsp& mixer_;
};
