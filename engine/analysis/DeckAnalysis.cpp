/*
 * Renders a track through a deck without waiting for real time and feeds each period to a
 * fingerprint and a loudness meter. analyseWithDeck loads and starts the deck, renderAll then
 * alternates between streaming file data and rendering periods, and Analysis carries the output
 * blocks, peak and frame count between them. The deck's own BPM detection is read after the last
 * period. The measured outputs are written only after a complete run, but the fingerprint works on
 * the caller's stripe and id from the start.
 */
#include "engine/analysis/DeckAnalysis.h"

#include "collection/analysis/AnalyseListener.h"
#include "engine/deck/DeckPlayer.h"
#include "engine/analysis/ReplayGainMeter.h"
#include "engine/analysis/TrackFingerprint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t streamMs = 150;
constexpr int32_t periodsPerPass = 290;
constexpr uint32_t frames = DeckPlayer::periodFrames;

// One analysis in progress: the deck, the output blocks and the running values.
struct Analysis {
    DeckPlayer& deck;
    AudioBlock left;
    AudioBlock right;
    double gainLeft[frames] = {};
    double gainRight[frames] = {};
    double peak = 0.0;
    int64_t renderedFrames = 0;

    explicit Analysis(DeckPlayer& player) : deck(player) {}

    // One period into the meters; false at the end of the track.
    bool renderPeriod(TrackFingerprint& fingerprint, ReplayGainMeter& gain) {
        // The answer is kept until the end of the method, so the period that reports the end is
        // still measured.
        const bool more = deck.render(left, right);
        for (uint32_t i = 0; i < frames; ++i) {
            const float l = left.data[i];
            const float r = right.data[i];
            gainLeft[i] = double(l) * 32767.0;
            gainRight[i] = double(r) * 32767.0;
            // The peak is taken over both channels before scaling, so 1.0 is full scale.
            peak = std::max({peak, double(std::fabs(l)), double(std::fabs(r))});
            fingerprint.addFrame(int32_t((l + r) * 0.5f * 32767.0f));
        }
        gain.add(gainLeft, gainRight, frames);
        renderedFrames += frames;
        return more;
    }
};

int32_t percentDone(const DeckPlayer& deck) {
    const float length = deck.lengthSeconds();
    if (length <= 0.0f) return 0;
    // At 32 s of a 128 s track this gives 25; the clamp covers a position past the end.
    return std::clamp(int32_t(deck.positionSeconds() * 100.0f * (1.0f / length)), 0, 100);
}

// Renders the whole track; false when the listener cancelled. A deck that never reports its end stops
// once it has rendered well past the track's length.
bool renderAll(Analysis& analysis, int64_t frames44, TrackFingerprint& fingerprint, ReplayGainMeter& gain,
               AnalyseListener* listener) {
    // Twice the track's frames plus ten seconds: a 60 s track stops after about 130 s of output.
    const int64_t limit = frames44 * 2 + 44100 * 10;
    bool atEnd = false;
    while (!atEnd) {
        // Streaming comes first in each pass, so the periods below have data to render.
        analysis.deck.stream(streamMs);
        for (int32_t i = 0; i < periodsPerPass && !atEnd; ++i)
            atEnd = !analysis.renderPeriod(fingerprint, gain);
        // The limit is tested once a pass, so the output can run over it by up to 290 periods.
        atEnd = atEnd || analysis.deck.isAtEnd() || analysis.renderedFrames > limit;
        // The listener is asked after the last pass too, so a cancel there still discards the
        // results.
        if (listener != nullptr && listener->onPercent(percentDone(analysis.deck))) return false;
    }
    return true;
}

float loudnessDb(ReplayGainMeter& gain) {
    double title = 0.0;
    if (!gain.titleGain(title)) return unmeasuredLoudnessDb;
    // The gain's sign is kept: 20 log10(65535) is about 96.33, so a title gain of -6 dB gives
    // about 1.33.
    return float(title + 20.0 * std::log10(65535.0) - 89.0);
}

float peakDb(double peak) {
    // The distance to full scale: a peak of 0.5 gives about 6.02 dB, 1.0 gives 0 and an overshoot
    // is negative. Silence would divide by zero.
    return peak > 0.0 ? float(20.0 * std::log10(1.0 / peak)) : unmeasuredLoudnessDb;
}

} // namespace

bool analyseWithDeck(DeckPlayer& deck, const std::string& path, AnalyseListener* listener, StripeData& stripe,
                     AudioId* id, float* bpmOut, float* qualityOut, int32_t* lengthOut, float* perceivedDbOut,
                     float* peakDbOut, int32_t* bitRateOut) {
    Analysis analysis(deck);
    // Done before the load, so a failure here leaves no track to unload.
    if (!analysis.left.init(frames, DeckPlayer::engineRate) ||
        !analysis.right.init(frames, DeckPlayer::engineRate))
        return false;
    if (!deck.load(path.c_str(), nullptr) || !deck.isLoaded()) return false;
    deck.play();
    const uint32_t length = deck.lengthFrames();
    const int32_t rate = deck.sampleMemory().sampleRate();
    // Also keeps a zero rate out of the division below.
    if (length == 0 || rate <= 0) {
        deck.pause();
        deck.unload();
        return true;
    }
    // The length in 44100 Hz frames: 96000 frames at 48000 Hz become 88200.
    const auto frames44 = int64_t(double(length) * 44100.0 / rate);
    TrackFingerprint fingerprint(frames44, deck.lengthSeconds(), stripe, id);
    bool finished = false;
    {
        // Lives in its own block, so its process-wide lock is released before the deck is
        // unloaded.
        ReplayGainMeter gain;
        finished = renderAll(analysis, frames44, fingerprint, gain, listener);
        if (finished) {
            // Replaces the nominal size set at the start with the size the fingerprint reports
            // after the run.
            stripe.resize(fingerprint.stripeBytes());
            const float quality = deck.detectedBpmQuality();
            if (qualityOut != nullptr && bpmOut != nullptr && quality > *qualityOut) {
                *qualityOut = quality;
                *bpmOut = deck.detectedBpm();
            }
            if (lengthOut != nullptr) *lengthOut = int32_t(deck.lengthSeconds());
            if (bitRateOut != nullptr) *bitRateOut = deck.sourceBitRate();
            if (perceivedDbOut != nullptr) *perceivedDbOut = loudnessDb(gain);
            if (peakDbOut != nullptr) *peakDbOut = peakDb(analysis.peak);
        }
    }
    // Reached after a cancel as well, so both ways leave the deck unloaded.
    deck.pause();
    deck.unload();
    return finished;
}

bool DeckPlayer::analyse(const std::string& path, AnalyseListener* listener, StripeData& stripe, AudioId* id,
                         float* bpmOut, float* qualityOut, int32_t* lengthOut, float* perceivedDbOut,
                         float* peakDbOut, int32_t* bitRateOut) {
    return analyseWithDeck(*this, path, listener, stripe, id, bpmOut, qualityOut, lengthOut, perceivedDbOut,
                           peakDbOut, bitRateOut);
}
