// applyControls' tempo steps: sync, held tempo and key buttons, tempo, key and time stretch, bends.
#include "engine/controls/ControlId.h"
#include "engine/controls/ControlScales.h"
#include "engine/MixEngine.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t released = 128;

// Brings a phase difference in beats to the nearer side: 0.9 ahead becomes 0.1 behind. It corrects
// by one beat at most, so the input has to lie within -1.5 to 1.5.
float wrapHalf(float x) {
    if (x > 0.5f) x -= 1.0f;
    if (x < -0.5f) x += 1.0f;
    return x;
}

} // namespace

// The deck's tempo and key as the display shows them, from its net tempo and tempo ratio.
void MixEngine::showTempoAndKey(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    put(ControlDeckTempo, deck, valueOfTempo(player.netTempo(), player.tempoRange()), false);
    put(ControlDeckKey, deck, valueOfKey(player.tempoRatio()), false);
}

void MixEngine::applySync() {
    for (int deck = 0; deck < MixControlState::decks; ++deck) {
        // Cleared on every pass, also while a mix plays, so a deck that gets no correction this
        // time does not keep the last one.
        engineCore_.deck(deck).setSpeedOffset(0.0f);
        control_.phaseDifference[deck] = 0.0f;
    }
    // Playback of a mix steers the decks itself.
    if (mixRecorder_.isPlaying()) return;
    for (int deck = 0; deck < MixControlState::decks; ++deck)
        if (control_.hasBpm[deck]) syncDeck(deck);
}

// The source is the master clock if the deck follows it, else the other deck if that has a BPM.
// The tempo can be matched without a known phase; the phase is compared only while the decks
// involved run steadily.
void MixEngine::syncDeck(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    auto steady = [this](int d) {
        DeckPlayer& p = engineCore_.deck(d);
        return p.isPlaying() && !p.isAtEnd() && value(ControlDeckScratchOn, d) == 0;
    };
    float sourceBpm = 0.0f;
    float sourcePhase = 0.0f;
    bool phaseKnown = false;
    // Holds only for two decks, numbered 0 and 1.
    const int other = 1 - deck;
    if (value(ControlDeckTempoSyncMaster, deck) != 0) {
        sourceBpm = masterBpm();
        sourcePhase = beatPhase();
        phaseKnown = true;
    } else if (control_.hasBpm[other]) {
        sourceBpm = engineCore_.deck(other).currentBpm();
        phaseKnown = steady(other);
        if (phaseKnown) sourcePhase = engineCore_.deck(other).beatPhase() + control_.syncOffset[other];
    } else {
        return;
    }
    float difference = 0.0f;
    if (phaseKnown && steady(deck))
        difference = wrapHalf(player.beatPhase() - sourcePhase + control_.syncOffset[deck]);
    // Stored before the mode is looked at, so the difference is there even with sync off.
    control_.phaseDifference[deck] = difference;
    int32_t mode = value(ControlDeckTempoSync, deck);
    if (mode == 0) return;
    player.syncTo(sourceBpm);
    showTempoAndKey(deck);
    // Zero means either in phase or phase unknown; both need only the tempo match.
    if (difference == 0.0f) return;
    // Swaps the two ways of correcting: 3 - 1 = 2 and 3 - 2 = 1.
    if (value(ControlDeckPitchKeyLockOld, deck) != 0 && (mode == 1 || mode == 2)) mode = 3 - mode;
    if (value(ControlDeckReverse, deck) != 0) difference = -difference;
    if (mode == 1) {
        // Mode 1 closes the gap by speed: a deck 0.1 beat ahead gets an offset of -0.2, which
        // shrinks with the difference as later passes work it out anew.
        player.setSpeedOffset(-2.0f * difference);
    } else if (mode == 2) {
        const float bpm = player.effectiveBpm();
        // Mode 2 jumps instead: 0.1 beat ahead at 120 BPM, where a beat is 500 ms, moves the deck
        // back 50 ms.
        if (bpm > 0.0f) player.seekMs(player.positionMs(false, 0) - difference * 60000.0 / bpm);
    }
}

// A held button: the first step at once, the next after a delay, then one every 21 passes; 128 releases it.
void MixEngine::takeHeld(int32_t id, int deck, float& counter, void (MixEngine::*step)(int, int32_t)) {
    if (!pending(id, deck)) return;
    const int32_t held = value(id, deck);
    if (held == released) {
        counter = -5.0f;
        changed(id, deck);
        return;
    }
    // At -5 or below the button was last seen released, so the first step comes at once.
    if (counter > 1.0f || counter <= -5.0f) {
        (this->*step)(deck, held);
        // Leaves -5 as it is after the first step, which makes the climb to 1 the long delay
        // (about 120 passes); after a repeat it starts again from 0.
        counter = std::min(counter, 0.0f);
    }
    counter += 0.05f;
}

void MixEngine::applyTempoSteps(int deck) {
    takeHeld(ControlDeckTempoUpDown, deck, control_.tempoRepeat[deck], &MixEngine::tempoStep);
}

void MixEngine::tempoStep(int deck, int32_t held) {
    DeckPlayer& player = engineCore_.deck(deck);
    // The distance from the rest value in hundredths: 228 gives +1, 118 gives -0.1.
    const float d = float(held - released) * 0.01f;
    const float bpm = player.effectiveBpm();
    // Used when the BPM is outside 40 to 250: d = 1 then raises the ratio by 0.01, one percent.
    float ratio = player.tempoRatio() + 0.01f * d;
    if (bpm > 40.0f && bpm < 250.0f) {
        const float step = std::fabs(d);
        // Lands on a whole multiple of the step: 123.4 BPM with d = 1 goes to 124.4 and rounds to
        // 124. The step cannot be 0 here, since takeHeld returns early at 128.
        const float target = std::round((player.currentBpm() + d) / step) * step;
        ratio = target / bpm;
    }
    put(ControlDeckTempo, deck, std::clamp(valueOfTempo(ratio, player.tempoRange()), 0, 65536), true);
    // Sync goes off, or the next syncDeck would replace the tempo just chosen.
    put(ControlDeckTempoSync, deck, 0, true);
}

// The old pitch control has a sixteenth of the tempo control's scale: 2048 becomes 32768. With the
// master tempo lock on, decks that follow the master are then matched to its BPM again.
void MixEngine::applyPitchOld() {
    for (int deck = 0; deck < MixControlState::decks; ++deck)
        if (changed(ControlDeckPitchOld, deck))
            put(ControlDeckTempo, deck, value(ControlDeckPitchOld, deck) * 16, true);
    if (value(ControlMasterTempoLock, 0) == 0) return;
    for (int deck = 0; deck < MixControlState::decks; ++deck)
        if (value(ControlDeckTempoSyncMaster, deck) != 0 && engineCore_.deck(deck).syncTo(masterBpm()))
            showTempoAndKey(deck);
}

void MixEngine::applyKeySteps(int deck) {
    takeHeld(ControlDeckKeyUpDown, deck, control_.keyRepeat[deck], &MixEngine::keyStep);
}

void MixEngine::keyStep(int deck, int32_t held) {
    // Works in semitones, as equal key steps are equal ratios: a held value of 228 adds one
    // semitone, a factor of about 1.0595.
    const float semitones =
        12.0f * std::log2(keyOfValue(value(ControlDeckKey, deck))) + float(held - released) * 0.01f;
    // A step that would pass one octave either way is dropped and the key stays.
    if (std::fabs(semitones) > 12.0f) return;
    put(ControlDeckKey, deck, valueOfKey(std::exp2(semitones / 12.0f)), true);
}

void MixEngine::applyTempoAndKey(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    const float r = player.tempoRange();
    // In stretch mode 0 the switch is put back to 0 before it is read below, so the rest of the
    // pass runs as without stretch.
    if (timeStretchMode() == 0 && value(ControlDeckTimeStretchOn, deck) != 0) {
        store(ControlDeckTimeStretchOn, deck, 0);
        registry_.find(ControlDeckTimeStretchOn)->raiseFlags(deck, ControlParameter::kEngineFlag);
    }
    // All three changes are taken up front, before the writes below touch the same controls.
    const bool stretchChanged = changed(ControlDeckTimeStretchOn, deck);
    const bool tempoChanged = changed(ControlDeckTempo, deck);
    const bool keyChanged = changed(ControlDeckKey, deck);
    const bool on = value(ControlDeckTimeStretchOn, deck) != 0;
    if (stretchChanged) {
        if (!on) {
            store(ControlDeckPitchOld, deck, value(ControlDeckTempo, deck) / 16);
            // The net tempo is read while the stretch is still on, and written before t is worked
            // out from the control.
            put(ControlDeckTempo, deck, valueOfTempo(player.netTempo(), r), true);
        }
        player.setTimeStretchOn(on);
    }
    const float t = tempoOfValue(value(ControlDeckTempo, deck), r);
    const float k = keyOfValue(value(ControlDeckKey, deck));
    if (on && (stretchChanged || tempoChanged || keyChanged)) {
        // The key ratio makes up for the tempo: tempo 1.1 with key 1.0 needs about 0.909. It is
        // read back from the player below, so the key shown and the tempo ratio follow what the
        // player holds.
        player.setKeyRatio(k / t);
        put(ControlDeckKey, deck, valueOfKey(t * player.keyRatio()), false);
        player.setTempoRatio(t * player.keyRatio());
    } else if (!on && tempoChanged) {
        store(ControlDeckPitchOld, deck, value(ControlDeckTempo, deck) / 16);
        player.setTempoRatio(t);
        // Without stretch, speed and key are one ratio, so the key control has to follow the
        // tempo.
        put(ControlDeckKey, deck, valueOfKey(t), false);
    } else if (!on && keyChanged) {
        // The key drives the speed here, so it is held to the tempo range: with r = 0.08 a key of
        // 1.2 becomes 1.08. If both controls changed, the tempo branch above wins.
        const float clamped = std::clamp(k, 1.0f - r, 1.0f + r);
        put(ControlDeckTempo, deck, valueOfTempo(clamped, r), false);
        player.setTempoRatio(clamped);
        put(ControlDeckKey, deck, valueOfKey(clamped), false);
    }
    for (int32_t id : {ControlDeckTimeStretchOn, ControlDeckTempo, ControlDeckKey})
        registry_.find(id)->clearFlags(deck, ControlParameter::kEngineFlag);
}

void MixEngine::applyBends(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    if (changed(ControlDeckTempoBendUpDown, deck)) {
        // The halves scale differently: 128 gives 1.0, 255 gives 2.0 and 0 gives about 0.496.
        const float v = float(value(ControlDeckTempoBendUpDown, deck));
        player.setTempoBend(v >= 128.0f ? 1.0f + (v - 128.0f) / 127.0f : 1.0f - (128.0f - v) / 254.0f);
    }
    // Goes to the same wind input as applyScratch's wind control: 0 gives -1, 128 gives 0.
    if (changed(ControlDeckPitchBend, deck))
        player.setWind(float(value(ControlDeckPitchBend, deck)) * 2.0f / 256.0f - 1.0f);
}
