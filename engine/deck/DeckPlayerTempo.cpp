/*
 * Keeps a deck's tempo, key, BPM, beat grid and tap tempo. The settings are relaxed atomics, so
 * setters only store a value and its effect shows at the next read. effectiveBpm is the centre:
 * display, sync, next beat and beat phase go through it, and it writes its result back to bpm_.
 * Tapping feeds the same fields through setBpm and setBpmRange, and a rejected tap puts the saved
 * BPM back.
 */
#include "engine/deck/BpmRange.h"
#include "engine/deck/DeckPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr float minKeyRatio = 0.25f;
constexpr float maxKeyRatio = 2.5f;
// Below this quality the beat anchors are not trusted to place the grid.
constexpr float gridQuality = 0.05f;

} // namespace

void DeckPlayer::setKeyRatio(float ratio) {
    // The self-comparison is false for NaN, which then becomes 1.0; a ratio of 3.0 is stored as
    // 2.5.
    keyRatio_.store(ratio == ratio ? std::clamp(ratio, minKeyRatio, maxKeyRatio) : 1.0f, relaxed);
}

void DeckPlayer::setStretchQuality(bool useMarkerStretcher, bool gridMarkers) {
    // Both choices travel in one byte, so a reader cannot see one new and the other old.
    const uint8_t quality = (useMarkerStretcher ? stretchMarkersBit : 0) | (gridMarkers ? stretchGridBit : 0);
    stretchQuality_.store(quality, relaxed);
}

float DeckPlayer::netTempo() const {
    // While stretching, the key ratio divides out of the playing speed: tempo 1.2 with key 1.2
    // gives a net tempo of 1.0.
    return stretchOn_.load(relaxed) ? tempoRatio() / keyRatio() : tempoRatio();
}

float DeckPlayer::currentBpm() {
    float key = stretchOn_.load(relaxed) ? keyRatio() : 1.0f;
    return effectiveBpm() * tempoRatio() / key;
}

void DeckPlayer::setBpm(float bpm, float quality) {
    bpm_.store(bpm, relaxed);
    bpmQuality_.store(quality, relaxed);
}

void DeckPlayer::setBpmRange(int32_t mode, float base) {
    rangeMode_.store(mode, relaxed);
    rangeBase_.store(base, relaxed);
}

float DeckPlayer::effectiveBpm() {
    float bpm = bpm_.load(relaxed);
    float quality = bpmQuality_.load(relaxed);
    float detectedQuality = beatDetector_.detectedQuality();
    // On equal quality the detector wins, and its quality becomes the bar for later calls. A BPM
    // set with quality 1.0 gives way only to a detection of at least 1.0.
    if (detectedQuality >= quality) {
        bpm = beatDetector_.detectedBpm();
        bpmQuality_.store(detectedQuality, relaxed);
    }
    bpm = applyBpmRange(rangeMode_.load(relaxed), bpm, rangeBase_.load(relaxed));
    if (roundBpm_.load(relaxed)) bpm = std::floor(bpm + 0.5f);
    // The folded and rounded value is stored, so the next call starts from it unless the
    // detector's value is taken again.
    bpm_.store(bpm, relaxed);
    return bpm;
}

bool DeckPlayer::syncTo(float masterBpm) {
    float bpm = effectiveBpm();
    // Written as negated comparisons so that NaN is refused together with zero and negative
    // values.
    if (!(masterBpm > 0.0f) || !(bpm > 0.0f)) return false;
    float range = tempoRange();
    // With a range of 0.08, going from 120 to 140 BPM asks for 1.167 and gets 1.08; the call still
    // returns true.
    float ratio = std::clamp(masterBpm / bpm, 1.0f - range, 1.0f + range);
    if (stretchOn_.load(relaxed)) {
        // The key ratio takes up the change and the tempo ratio stays: tempo 1.0 and ratio 1.25
        // give key 0.8, then tempo 0.8 * 1.25 = 1.0. The key is read back because setKeyRatio may
        // have clamped it.
        setKeyRatio(tempoRatio() / ratio);
        setTempoRatio(keyRatio() * ratio);
    } else {
        setTempoRatio(ratio);
    }
    return true;
}

double DeckPlayer::nextBeatMs(double ms) {
    int32_t rate = format_.rate.load(std::memory_order_acquire);
    if (rate <= 0) return 0.0;
    double t = std::max(ms, 0.0);
    if (findCueByType(CueTypeBeatAnchor) >= 0 && bpmQuality() >= gridQuality) {
        float bpm = effectiveBpm();
        if (bpm > 0.0f && std::isfinite(bpm)) {
            double beat = 60000.0 / bpm;
            // The last anchor not more than a beat beyond t.
            double anchor = -1.0;
            for (int32_t i = 0; i < cueCount; ++i) {
                CuePoint cue = cuePoint(i);
                if (cue.type != CueTypeBeatAnchor) continue;
                // Stopping here relies on anchors being in ascending order. The first anchor is
                // taken even when it lies far beyond t, and the grid then runs backwards from it:
                // anchor 1000, beat 500 and t 100 give 500.
                if (anchor >= 0.0 && cue.position > t + beat) break;
                anchor = cue.position;
            }
            // The first grid time strictly after t, in one step rather than beat by beat.
            return anchor + (std::floor((t - anchor) / beat) + 1.0) * beat;
        }
    }
    uint32_t frame = uint32_t(std::max(msToFrames(t), 0));
    beatDetector_.nextOnset(0, &frame);
    return frame * 1000.0 / rate;
}

float DeckPlayer::beatPhase() {
    if (!hasSource()) return 0.0f;
    double position = positionMs(false, 0);
    float bpm = effectiveBpm();
    if (findCueByType(CueTypeBeatAnchor) >= 0 && bpmQuality() >= gridQuality && bpm > 0.0f) {
        double next = nextBeatMs(position);
        // The next beat is strictly ahead, so the phase starts between -1 and 0 and is wrapped to
        // the nearer beat: with a beat of 500 ms, 400 ms before the next one is -0.8, returned as
        // 0.2.
        double phase = (position - next) / (60000.0 / bpm);
        return float(phase < -0.5 ? phase + 1.0 : phase);
    }
    return float(beatDetector_.beatPhase(uint32_t(std::max(msToFrames(position), 0)), bpm));
}

// After a rejected tap: the BPM from before the taps, unless the detection has become better since.
void DeckPlayer::restoreTapBpm() {
    tapTempo_.reset();
    float savedQuality = tapSavedQuality_.load(relaxed);
    if (savedQuality >= detectedBpmQuality())
        setBpm(tapSavedBpm_.load(relaxed), savedQuality);
    else
        setBpm(detectedBpm(), detectedBpmQuality());
    setBpmRange(BpmRangeNone, 0.0f);
}

int32_t DeckPlayer::tap(float* deviationOut) {
    int32_t result = tapTempo_.tap();
    tapResult_.store(result, relaxed);
    float tempo = tempoRatio();
    // The raw result is already stored for takeTapResult; from here a tempo outside 0.5 to 2
    // counts as a rejected tap too.
    if (tempo < 0.5f || tempo > 2.0f) result = -1;
    if (deviationOut) *deviationOut = -1.0f;
    if (result == -1) restoreTapBpm();
    int32_t intervals = tapTempo_.count();
    if (intervals < 3) {
        // Saved at each tap with fewer than three intervals, before the branches below let the
        // taps change the BPM.
        tapSavedBpm_.store(bpm_.load(relaxed), relaxed);
        tapSavedQuality_.store(bpmQuality(), relaxed);
    } else if (intervals < 8) {
        // Three to seven intervals only steer the range of the BPM; from eight on the tapped
        // average replaces it. Taps averaging 130 at tempo 1.04 count as 125.
        if (detectedBpmQuality() > 0.05f) setBpmRange(BpmRangeNearest, tapTempo_.averageBpm() / tempo);
    } else {
        setBpm(tapTempo_.averageBpm() / tempo, 1.0f);
        float deviation = tapTempo_.deviation();
        if (deviationOut && deviation >= 0.0f) *deviationOut = deviation;
        setBpmRange(BpmRangeNone, 0.0f);
    }
    return intervals;
}

int32_t DeckPlayer::takeTapResult() {
    // Reading clears the result, so each one is reported once.
    return tapResult_.exchange(0, relaxed);
}

void DeckPlayer::resetTapTempo() {
    tapTempo_.reset();
    // A saved quality of -1 loses to a detected quality of zero or more.
    tapSavedQuality_.store(-1.0f, relaxed);
}
