/*
 * Turns numbered parameter values into ramp targets and filter settings for two decks and a master
 * section. setParameter handles plain switches and stored settings itself and returns; other valid
 * ids go to setGlobal, or to setDeckValue if that declines them, and then updateRamps recomputes
 * the step of every ramp. Settings that share one target are stored separately and combined by a
 * helper, so either can change without losing the other. Filter changes other than the amount end
 * in designFilter, which rebuilds both stages of the deck.
 */
#include "engine/mixer/MixerDsp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRampStep = 1.0f / MixerDsp::kRampLength;
// Compared with the per-sample step, so it corresponds to a remaining distance of about 1.28e-9.
constexpr float kSnap = 1e-11f;
constexpr double kSampleRate = 44100.0;

// Continuous values are control values mapped to 0..1; anything else (NaN included) lands on an end.
float unit(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}
bool isOn(float v) {
    // NaN fails both comparisons and counts as off, where a plain test against zero would count it
    // as on. Negative values count as on.
    return v > 0.0f || v < 0.0f;
}

// dB = -12 at 0, 0 at 0.5, +6 at 1; 60 table entries per doubling of the gain.
double eqIndex(float v) {
    const double dB = v < 0.5f ? 24.0 * v - 12.0 : 12.0 * v - 6.0;
    // 0 dB lands on entry 1200, and 9.965784 is 60 entries divided by the 6.0206 dB of a doubling.
    // An input of 0.25 is -6 dB, about entry 1140.2.
    return dB * 9.965784 + 1200.0;
}

} // namespace

// The step is measured from current, so a new target starts from the present level and again spans
// the full ramp length. A move from 0 to 1 has a step of 0.0078125.
void MixerRamp::update() {
    increment = (target - current) * kRampStep;
    if (std::fabs(increment) < kSnap) {
        increment = 0.0f;
        current = target;
    }
}

MixerDsp::MixerDsp() {
    designFilter(0);
    designFilter(1);
    // The filter design has just set a level compensation target, about 1.39 with the default
    // settings. Copying targets to current makes a new mixer start there instead of ramping up
    // from 0.
    for (MixerDeck& d : decks_)
        for (MixerRamp& r : d.ramps)
            r.current = r.target;
}

void MixerDsp::setParameter(int32_t id, float value) {
    switch (id) {
    case 2:
        master_.masterLimiter = isOn(value);
        return;
    case 4:
        master_.monitorLimiter = isOn(value);
        return;
    case 7:
    case 8:
        decks_[id - 7].monitorCue = isOn(value);
        return;
    case 39:
        // Mode and curve are read when setCrossfader runs, so changing either leaves the present
        // deck gains alone until the next id 0.
        master_.crossfaderMode = value == 1.0f ? 1 : 0;
        return;
    case 40:
        master_.crossfaderCurve = unit(value);
        return;
    case 41:
    case 42:
        clearFilter(id - 41);
        return;
    default:
        break;
    }
    // Rejecting ids here also protects the deck arithmetic below: id -2 would give (-2 + 1) % 2 =
    // -1 as an array index.
    if (id < 0 || id > 49) return;
    if (!setGlobal(id, value)) setDeckValue(id, value);
    updateRamps();
}

bool MixerDsp::setGlobal(int32_t id, float value) {
    switch (id) {
    case 0:
        setCrossfader(unit(value));
        return true;
    case 1:
        setMasterVolume(unit(value));
        return true;
    case 3:
        master_.ramps[MixerRampMonitor].target = tables_.masterLaw[MixerTables::lawIndex(unit(value))];
        return true;
    case 5:
        setMonitorCrossfader(unit(value));
        return true;
    case 6:
        setMonitorMode(value);
        return true;
    case 49:
        // NaN is caught first because std::clamp would pass it through into the balance gains.
        setMasterBalance(std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f));
        return true;
    default:
        return false;
    }
}

void MixerDsp::setDeckValue(int32_t id, float value) {
    if (id >= 17 && id <= 28) return setEq(id, value);
    if (id >= 29 && id <= 38) return setFilter(id, value);
    const int deck = (id + 1) % 2; // every pair starts on an odd id
    MixerDeck& d = decks_[deck];
    switch (id) {
    case 9:
    case 10:
        d.ramps[MixerRampVolume].target = tables_.deckLaw[MixerTables::lawIndex(unit(value))];
        break;
    case 13:
    case 14:
        setMute(deck, value);
        break;
    case 15:
    case 16:
        setPunchIn(deck, value);
        break;
    case 45:
    case 46:
        // The gain runs from 0.25 at 0 through 1 at 0.5 to 4 at 1.
        d.ramps[MixerRampGain].target = static_cast<float>(std::pow(4.0, 2.0 * unit(value) - 1.0));
        break;
    case 47:
    case 48:
        d.eqActive = isOn(value);
        break;
    default:
        break; // pre-fader listen and the unused ids change nothing
    }
}

void MixerDsp::setClickPeriod(int32_t deck, int32_t period) {
    decks_[deck == 0 ? 0 : 1].clickPeriod = period;
}

void MixerDsp::updateRamps() {
    for (MixerDeck& d : decks_)
        for (MixerRamp& r : d.ramps)
            r.update();
    for (MixerRamp& r : master_.ramps)
        r.update();
    rampCounter_ = kRampLength;
}

void MixerDsp::setCrossfader(float x) {
    master_.crossfader = x;
    const MixerTables::Law& cosine = tables_.cosine;
    float a = 1.0f;
    float b = 1.0f;
    if (master_.crossfaderMode == 1) {
        b = tables_.power[MixerTables::lawIndex(x)];
        a = tables_.power[MixerTables::lawIndex(1.0 - x)];
    } else {
        // Half the width of the middle zone where both decks stay at full gain, from 0 to 0.4.
        // With curve 0.5 it is 0.2, so at x = 0.85 deck 0 is looked up at 0.15 / 0.3 = 0.5 while
        // deck 1 stays at 1. The 0.4 limit keeps both divisors at 0.1 or more.
        const double w = master_.crossfaderCurve * 0.5 * 0.8;
        if (x >= 0.5f && x > 0.5 + w)
            a = cosine[MixerTables::lawIndex((1.0 - x) / (1.0 - (0.5 + w)))];
        else if (x < 0.5f && x < 0.5 - w)
            b = cosine[MixerTables::lawIndex(x / (0.5 - w))];
    }
    decks_[0].crossfaderGain = a;
    decks_[1].crossfaderGain = b;
    applyEffectiveGain(0);
    applyEffectiveGain(1);
}

void MixerDsp::setMasterVolume(float v) {
    master_.masterGain = tables_.masterLaw[MixerTables::lawIndex(v)];
    applyMasterOutput();
}

void MixerDsp::setMasterBalance(float b) {
    // The side turned away from fades to 0 while the other rises to at most 1.5: b = 0.5 gives
    // left 0.5 and right 1.25.
    if (b >= 0.0f) {
        master_.balanceLeft = 1.0f - b;
        master_.balanceRight = 1.0f + 0.5f * b;
    } else {
        master_.balanceRight = 1.0f + b;
        master_.balanceLeft = 1.0f - 0.5f * b;
    }
    applyMasterOutput();
}

void MixerDsp::applyMasterOutput() {
    master_.ramps[MixerRampMasterLeft].target = master_.masterGain * master_.balanceLeft;
    master_.ramps[MixerRampMasterRight].target = master_.masterGain * master_.balanceRight;
}

void MixerDsp::setMonitorCrossfader(float y) {
    // The position is stored in every mode, so a return to mode 0 applies the latest one.
    master_.monitorCrossfader = y;
    if (master_.monitorMode == 0) applyMonitorCrossfader();
}

void MixerDsp::applyMonitorCrossfader() {
    const float y = master_.monitorCrossfader;
    master_.ramps[MixerRampMonitorA].target = tables_.power[MixerTables::lawIndex(y)];
    master_.ramps[MixerRampMonitorB].target = tables_.power[MixerTables::lawIndex(1.0 - y)];
}

void MixerDsp::setMonitorMode(float mode) {
    if (mode >= 2.0f) {
        // The A and B targets keep their previous values in this mode.
        master_.monitorMode = 2;
    } else if (mode >= 1.0f) {
        master_.monitorMode = 1;
        master_.ramps[MixerRampMonitorA].target = tables_.power[MixerTables::kLawSize - 1];
        master_.ramps[MixerRampMonitorB].target = 0.0f;
    } else {
        master_.monitorMode = 0;
        applyMonitorCrossfader();
    }
}

void MixerDsp::setMute(int deck, float state) {
    decks_[deck].muteFactor = isOn(state) ? 0.0f : 1.0f;
    // During a punch the new mute factor is just stored; setPunchIn applies it on release.
    if (decks_[deck].punchState == 0.0f) applyEffectiveGain(deck);
}

void MixerDsp::setPunchIn(int deck, float state) {
    MixerDeck& d = decks_[deck];
    if (state > 1.0f) {
        d.punchState = 2.0f;
        d.ramps[MixerRampEffectiveGain].target = 2.0f;
    } else if (state > 0.0f) {
        d.punchState = 1.0f;
        d.ramps[MixerRampEffectiveGain].target = 1.0f;
    } else {
        // The state must be cleared before the call, because applyEffectiveGain does nothing while
        // a punch is active.
        d.punchState = 0.0f;
        applyEffectiveGain(deck);
    }
}

// A punched-in deck keeps its punch gain until the punch is released.
void MixerDsp::applyEffectiveGain(int deck) {
    MixerDeck& d = decks_[deck];
    if (d.punchState == 0.0f) d.ramps[MixerRampEffectiveGain].target = d.crossfaderGain * d.muteFactor;
}

void MixerDsp::setEq(int32_t id, float value) {
    // Id 24 has offset 7: band 1, deck 1, and 7 % 4 = 3 selects the kill.
    const int offset = id - 17; // four ids a band: gain A, gain B, kill A, kill B
    const int band = offset / 4;
    const int deck = offset % 2;
    if (offset % 4 < 2)
        setEqGain(deck, band, unit(value));
    else
        setEqKill(deck, band, value);
}

void MixerDsp::setEqGain(int deck, int band, float v) {
    MixerDeck& d = decks_[deck];
    float g = tables_.interpolatedGain(eqIndex(v));
    if (band == 1) g *= 2.0f;
    // The gain is stored even while the band is killed, with the mid doubling included, so
    // releasing the kill restores it as it stands.
    d.eqGain[band] = g;
    if (!d.eqKill[band]) d.ramps[MixerRampEqLow + band].target = g;
}

void MixerDsp::setEqKill(int deck, int band, float state) {
    MixerDeck& d = decks_[deck];
    d.eqKill[band] = isOn(state);
    d.ramps[MixerRampEqLow + band].target = d.eqKill[band] ? 0.0f : d.eqGain[band];
}

void MixerDsp::setFilter(int32_t id, float value) {
    const int kind = (id - 29) / 2; // low cut, width, resonance, amount, notch mode
    const int deck = (id - 29) % 2;
    MixerDeck& d = decks_[deck];
    const float v = unit(value);
    switch (kind) {
    case 0:
        d.filterLowCut = 120.0f * v + 20.0f;
        break;
    case 1:
        d.filterWidth = 113.0f * v + 7.0f;
        break;
    case 2:
        // Runs from 0.04 to 0.94, with 0.5 giving 0.3775; staying below 1 keeps the drive formula
        // in designFilter positive.
        d.filterResonance = (0.5f * v + 0.5f * v * v) * 0.9f + 0.04f;
        break;
    case 3:
        d.ramps[MixerRampFilterAmount].target = v;
        // The amount is not an input of the filter design, so the stages need no rebuild.
        return;
    default:
        d.notchMode = isOn(value);
        break;
    }
    designFilter(deck);
}

void MixerDsp::designFilter(int deck) {
    MixerDeck& d = decks_[deck];
    const float low = d.filterLowCut;
    const float width = d.filterWidth;
    float first = 0.0f;
    float second = 0.0f;
    // Normally the stages sit inside the band: low 80 and width 40 give notes 83 and 117. In notch
    // mode they swap sides and sit outside it, at 123 and 77. The gap shrinks to 0 as the low cut
    // nears 20, or as the notch width nears 7, and both formulas meet the constant 3 without a
    // jump.
    if (!d.notchMode) {
        const float gap = low < 23.0f ? low - 20.0f : 3.0f;
        first = low + gap;
        second = low + width - gap;
    } else {
        const float gap = width < 20.0f ? (width - 7.0f) * 3.0f / 13.0f : 3.0f;
        second = low - gap;
        first = low + width + gap;
    }
    const double x = placeStage(d.stages[0], first, 10.0, d.filterResonance);
    // The two branches meet at x = 1.2, where 0.6 / 1.2 is 0.5, so the factor has no jump.
    d.stages[0].factor = x > 1.2 ? static_cast<float>(0.6 / x) : 0.5f;
    placeStage(d.stages[1], second, 20.0, d.filterResonance);

    const double q = d.filterResonance;
    // The drive grows from about 0.72 at the lowest resonance to about 7.46 at the highest, and
    // its inverse lowers the level to match. The smallest width is 7, so width - 6 below stays at
    // 1 or more and cannot divide by zero.
    const double drive = 1.0 / ((1.0 - q) * 1.4 + 0.05);
    const double compensation =
        d.notchMode ? 1.0 / drive : 1.0 / (drive + (drive - 1.0) * (drive - 1.0) / ((width - 6.0) * 0.25));
    d.ramps[MixerRampLevelCompensation].target = static_cast<float>(compensation);
}

// Note to frequency through the gain table (8.1758 Hz × 2^(n/12)), then the stage's place in the grids.
// Returns the stage's grid position x (frequency / rate × scale).
double MixerDsp::placeStage(MixerFilterStage& stage, float note, double scale, float resonance) {
    stage.note = note;
    stage.frequency = tables_.interpolatedGain(5.0 * note + 1381.8816);
    const double x = stage.frequency / kSampleRate * scale;
    // Positions past the end are held at column 9 with fraction 1, which bounds the lookup. Note
    // 69 with scale 10 gives x of about 0.0998, so column 0 and fraction 0.0998.
    if (x >= 10.0) {
        stage.column = 9;
        stage.columnFraction = 1.0f;
    } else {
        stage.column = static_cast<int>(x);
        stage.columnFraction = static_cast<float>(x - stage.column);
    }
    stage.resonance = resonance;
    const double r = stage.resonance * 10.0;
    if (r >= 10.0) {
        stage.row = 9;
        stage.rowFraction = 1.0f;
    } else if (r < 0.0) {
        stage.row = 0;
        stage.rowFraction = 0.0f;
    } else {
        stage.row = static_cast<int>(r);
        stage.rowFraction = static_cast<float>(r - stage.row);
    }
    stage.coefficientA =
        tables_.gridValue(0, stage.row, stage.rowFraction, stage.column, stage.columnFraction);
    stage.coefficientB =
        tables_.gridValue(1, stage.row, stage.rowFraction, stage.column, stage.columnFraction);
    // This is the position before the column limit, so the first stage's factor keeps falling for
    // x above 10.
    return x;
}

void MixerDsp::clearFilter(int deck) {
    // Clears just the running history; the designed coefficients stay valid.
    for (MixerFilterStage& stage : decks_[deck].stages)
        stage.history.fill(0.0f);
}
