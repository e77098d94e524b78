// applyControls' steps that move a deck: play, seek, skips, cues, beat loops, scratch and wind.
#include "engine/controls/ControlId.h"
#include "engine/MixEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Full scale of the seek control: 4096 is the track's end, so 2048 in a 200 s track seeks to 100
// s.
constexpr int32_t seekScale = 4096;
constexpr int32_t shortLoop = 1023;
constexpr int32_t wholeTrackLoop = 1024;
// A loop may not start at 0: a start of 0 or less means "no loop".
constexpr double loopOrigin = 1e-12;

} // namespace

void MixEngine::applyPlayAndSeek(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    if (changed(ControlDeckStartStop, deck)) {
        if (value(ControlDeckStartStop, deck) != 0)
            player.play();
        else
            player.pause();
    }
    const float length = player.lengthSeconds();
    if (changed(ControlDeckSeekPosition, deck)) {
        player.setScrubPosition(float(value(ControlDeckSeekPosition, deck)) / seekScale * length);
        // Skips the write-back below, which would put the playing position over the requested one.
        return;
    }
    int32_t shown = 0;
    // A zero length must not be divided by, so the control then shows 0; the cap holds a position
    // past the end at 4096.
    if (length > 0.0f) shown = std::min(int32_t(player.positionSeconds() * seekScale / length), seekScale);
    put(ControlDeckSeekPosition, deck, shown, false);
}

// A held button stays pending, as its change is taken only on release; each pass adds 0.02 to the
// counter, so it jumps about every 50 passes.
void MixEngine::skip(int32_t id, int deck, float& counter, float seconds) {
    if (!pending(id, deck)) return;
    if (value(id, deck) == 0) {
        changed(id, deck);
        return;
    }
    counter += 0.02f;
    if (counter <= 1.0f) return;
    counter = 0.0f;
    DeckPlayer& player = engineCore_.deck(deck);
    const float target = player.positionSeconds() + seconds;
    // A target outside the track is dropped, not clamped: a step back from 0.5 s does nothing.
    if (target >= 0.0f && target < player.lengthSeconds()) player.setScrubPosition(target);
}

void MixEngine::applySkips(int deck) {
    skip(ControlDeckSkipForward, deck, control_.skipForward[deck], 1.0f);
    skip(ControlDeckSkipBackward, deck, control_.skipBackward[deck], -1.0f);
}

void MixEngine::applyCues(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    if (changed(ControlDeckCueJump, deck) && value(ControlDeckCueJump, deck) != 0) {
        // The offset serves one jump: it is cleared below, so a later jump without a new offset
        // uses 0.
        const double offset = control_.cueJumpOffsetSet ? control_.cueJumpOffsetMs : 0.0;
        control_.cueJumpOffsetSet = false;
        control_.cueJumpOffsetMs = 0.0f;
        player.jumpToMainCue(offset);
        store(ControlDeckCueJump, deck, 0);
    }
    if (changed(ControlDeckCueSet, deck) && value(ControlDeckCueSet, deck) != 0) {
        player.setMainCue();
        store(ControlDeckCueSet, deck, 0);
    }
}

// While the loop control is on with a beat count, the active loop follows the count (n eighths of a beat).
void MixEngine::applyBeatLoop(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    const int32_t n = value(ControlDeckCueSetBeatLoop, deck);
    if (value(ControlDeckCueLoop, deck) != 0 && n != 0 && !mixRecorder_.isPlaying()) {
        const Loop old = player.activeLoop();
        Loop loop = old;
        // Only asks, without taking the change, because the last line of the method still needs
        // it. Except for the whole-track loop, a new count alone moves just the end.
        if (pending(ControlDeckCueLoop, deck)) {
            const double at = player.positionMs(true, uint32_t(clockMs(true)));
            loop.start = at > 0.0 ? at : loopOrigin;
        }
        if (n == shortLoop) {
            loop.end = loop.start + 20.0;
        } else if (n == wholeTrackLoop) {
            loop.start = loopOrigin;
            loop.end = player.lengthSeconds() * 1000.0 - 4.0;
        } else if (player.bpmQuality() > 0.05f && player.effectiveBpm() > 0.0f) {
            // An eighth of a beat lasts 7500 / BPM ms: n = 8 at 120 BPM gives 500 ms, one beat.
            loop.end = loop.start + n * 7500.0 / player.effectiveBpm();
        } else {
            loop.end = loop.start - 1.0;
        }
        const double position = player.positionMs(false, 0);
        // Keeps the playhead's distance to the loop end when the new loop leaves it outside: 2500
        // ms in a loop of 1000 to 3000 becomes 1500 in one of 1000 to 2000.
        if (old.contains(position) && !loop.contains(position)) player.seekMs(position + loop.end - old.end);
        player.setActiveLoop(loop);
    }
    // Comes after the bounds are set, so the loop is not switched on with the old ones.
    if (changed(ControlDeckCueLoop, deck)) player.setLoopActive(value(ControlDeckCueLoop, deck) != 0);
}

void MixEngine::applyScratch(int deck) {
    DeckPlayer& player = engineCore_.deck(deck);
    // The deck has no reverse play of its own: the flag only steers the sync direction (applySync).
    changed(ControlDeckReverse, deck);
    if (changed(ControlDeckScratchOn, deck)) player.setScratchMode(value(ControlDeckScratchOn, deck));
    if (changed(ControlDeckScratch, deck)) {
        // 32768 is the rest position, so the deck gets a signed distance from it.
        player.setScratchValue(value(ControlDeckScratch, deck) - 32768);
        store(ControlDeckScratch, deck, 32768);
    }
    // The deck limits its wind input to -1 .. 1.
    if (changed(ControlDeckWind, deck))
        player.setWind(float(value(ControlDeckWind, deck) - 128) * 0.0234375f);
}
