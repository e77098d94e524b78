#pragma once

#include "engine/mixer/MixerTables.h"

#include <array>
#include <cstdint>

// One ramped quantity of the mixer: every change moves it to its target over 128 samples.
struct MixerRamp {
    float target = 0.0f;
    float current = 0.0f;
    float increment = 0.0f;

    // Increment for a 128-sample move to the target; a step too small to matter lands on the target at once.
    void update();
};

// One of a deck's two filter stages, as the filter design leaves it.
struct MixerFilterStage {
    float note = 0.0f; // semitones, 69 is 440 Hz
    float frequency = 0.0f;
    float resonance = 0.0f;
    int column = 0;
    float columnFraction = 0.0f;
    int row = 0;
    float rowFraction = 0.0f;
    float factor = 0.0f; // first stage only
    float coefficientA = 0.0f;
    float coefficientB = 0.0f;
    std::array<float, 2> history{};
};

enum MixerDeckRamp {
    MixerRampEffectiveGain, // cross-fader gain, mute and punch-in together
    MixerRampVolume,
    MixerRampGain,
    MixerRampEqLow,
    MixerRampEqMid,
    MixerRampEqHigh,
    MixerRampFilterAmount,
    MixerRampLevelCompensation,
    MixerDeckRampCount
};

enum MixerMasterRamp {
    MixerRampMasterLeft,
    MixerRampMasterRight,
    MixerRampMonitor,
    MixerRampMonitorA,
    MixerRampMonitorB,
    MixerMasterRampCount
};

struct MixerDeck {
    float crossfaderGain = 1.0f;
    float muteFactor = 1.0f;
    float punchState = 0.0f;
    std::array<float, 3> eqGain{1.0f, 2.0f, 1.0f}; // the mid band runs at twice the gain
    std::array<bool, 3> eqKill{};
    int32_t eqActive = 0;
    int32_t monitorCue = 0;
    float filterLowCut = 20.0f; // note number
    float filterWidth = 120.0f; // semitones
    float filterResonance = 0.04f;
    bool notchMode = false;
    std::array<MixerFilterStage, 2> stages;
    int32_t clickPeriod = 0;
    std::array<MixerRamp, MixerDeckRampCount> ramps;
};

struct MixerMaster {
    float crossfader = 0.5f;
    float crossfaderCurve = 0.0f;
    int32_t crossfaderMode = 0;
    int32_t masterLimiter = 0;
    int32_t monitorLimiter = 0;
    float masterGain = 0.0f;
    float balanceLeft = 1.0f;
    float balanceRight = 1.0f;
    float monitorCrossfader = 0.5f;
    int32_t monitorMode = 0;
    std::array<MixerRamp, MixerMasterRampCount> ramps;
};

// The engine's model of a two-deck DJ mixer with a monitor section: it turns parameter values into target
// gains and filter settings and ramps every change over 128 samples. A new mixer is silent until the engine
// applies the control defaults. No audio path reads it.
//
// Threads: none of its own and no lock; it is fed by whichever thread applies the controls. It allocates
// nothing after construction. About 25 kB: keep it inside a heap object.
class MixerDsp {
public:
    static constexpr int kRampLength = 128;

    MixerDsp();

    // id 0..49 with its value (a control value mapped to 0..1, a state, or a balance in -1..1); other ids are
    // ignored. Values outside their range are taken at the nearest end.
    void setParameter(int32_t id, float value);
    // Deck 0, or deck 1 for any other number.
    void setClickPeriod(int32_t deck, int32_t period);
    void updateRamps();

    const MixerDeck& deck(int index) const { return decks_[index == 0 ? 0 : 1]; }
    const MixerMaster& master() const { return master_; }
    int rampCounter() const { return rampCounter_; }
    const MixerTables& tables() const { return tables_; }

private:
    bool setGlobal(int32_t id, float value);
    void setDeckValue(int32_t id, float value);
    void setEq(int32_t id, float value);
    void setFilter(int32_t id, float value);

    void setCrossfader(float x);
    void setMasterVolume(float v);
    void setMasterBalance(float b);
    void setMonitorCrossfader(float y);
    void setMonitorMode(float mode);
    void applyMonitorCrossfader();
    void setMute(int deck, float state);
    void setPunchIn(int deck, float state);
    void applyEffectiveGain(int deck);
    void applyMasterOutput();
    void setEqGain(int deck, int band, float v);
    void setEqKill(int deck, int band, float state);
    void designFilter(int deck);
    double placeStage(MixerFilterStage& stage, float note, double scale, float resonance);
    void clearFilter(int deck);

    MixerTables tables_;
    std::array<MixerDeck, 2> decks_;
    MixerMaster master_;
    int rampCounter_ = 0;
};
