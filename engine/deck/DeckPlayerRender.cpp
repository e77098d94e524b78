#include "engine/deck/DeckPlayer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr auto relaxed = std::memory_order_relaxed;
constexpr uint32_t lookAhead = 8;
constexpr float speedLimit = 8.0f;
constexpr float windRange = 300.0f;
constexpr float windDeadZone = 0.001f;
constexpr int32_t crossfadeFrames = 96;
constexpr int32_t jumpHoldoffPeriods = 8;
constexpr float repositionThreshold = 0.9f;
constexpr int32_t analyzerFeed = 256;
constexpr int32_t crossfadeFeed = 128;
constexpr int32_t loopAhead = 1024;
constexpr int32_t loopEndWindow = 32;
constexpr int32_t loopLeftBehind = 8192;
// The analyser places a marker within a few thousand frames; a stretcher that still wants more after
// this much audio is not waited for in a real-time period.
constexpr int32_t maxAnalyzerPasses = 64;
// A resampling step at most this many source frames per output frame keeps a period's fetch within what
// the marker stretcher delivers in one block (4096) and, stretched, within the work blocks.
constexpr uint32_t maxStep = 31u << 16;

// Stretch ratios both stretchers can take; beyond them the vocoder refuses and the work blocks overflow.
float stretchRatio(float key, float bend) {
    float r = key / bend;
    if (!(r == r)) return 1.0f;
    return std::clamp(r, PhaseVocoder::kMinRatio, PhaseVocoder::kMaxRatio);
}

} // namespace

// The state of one period as the steps hand it on.
struct DeckPlayer::Period {
    float speed = 0.0f;
    bool reverse = false;
    float magnitude = 0.0f;
    bool discontinuity = false;
    bool wasStretching = false;
    bool stretching = false;
    bool markers = true;
    bool grid = false;
    uint32_t fetchCount = 0;
    float effective = 1.0f;
    float* newLeft = nullptr;
    float* newRight = nullptr;
};

bool DeckPlayer::render(AudioBlock& left, AudioBlock& right) {
    if (!open_) {
        decayOutput(left, right);
        return true;
    }
    renderLock_.enter();
    // The loader may have taken the track away while this thread waited for the lock.
    if (!isLoaded()) {
        decayOutput(left, right);
        speed_.store(0.0f, relaxed);
        renderLock_.leave();
        return true;
    }
    float scrub = scrubSeconds_.exchange(-1.0f, relaxed);
    if (scrub >= 0.0f) seekTargetMs_.store(std::max(scrub * 1000.0, 0.0), relaxed);

    Period period;
    period.speed = scratchSpeed(baseSpeed());
    speed_.store(period.speed, relaxed);
    checkLoop();
    float w = period.speed + speedOffset_.load(relaxed);
    period.reverse = w < 0.0f;
    period.magnitude = std::min(std::fabs(w), speedLimit);
    if (!(period.magnitude == period.magnitude)) period.magnitude = 0.0f;
    noteDiscontinuities(period);
    period.newLeft = workLeft_.data + carryFrames_;
    period.newRight = workRight_.data + carryFrames_;

    if (period.discontinuity && jumpHoldoff_ == 0)
        carryOutJump(period);
    else if (jumpHoldoff_ > 0)
        --jumpHoldoff_;

    double ratio = double(format_.rate.load(relaxed)) / engineRate * period.magnitude;
    left.setResampleStep(resamplerLeft_, engineRate, float(ratio), false);
    right.setResampleStep(resamplerRight_, engineRate, float(ratio), false);
    resamplerLeft_.step = std::min(resamplerLeft_.step, maxStep);
    resamplerRight_.step = std::min(resamplerRight_.step, maxStep);
    uint32_t needed = resamplerLeft_.sourceFramesFor(periodFrames);
    uint32_t carry = uint32_t(carryFrames_);
    period.fetchCount = carry > needed + lookAhead ? 0 : needed - carry + lookAhead;

    if (!fetchNew(period)) {
        decayOutput(left, right);
        renderLock_.leave();
        return false;
    }
    blendCrossfade(period);
    finishPeriod(period, left, right);
    renderLock_.leave();
    return true;
}

// A stopped stream: each channel falls from its last output value by 0.995 a sample.
void DeckPlayer::decayOutput(AudioBlock& left, AudioBlock& right) {
    left.setResampleStep(resamplerLeft_, engineRate, 0.0f, false);
    right.setResampleStep(resamplerRight_, engineRate, 0.0f, false);
    BlockRange range{0, 0, periodFrames};
    left.resampleFrom(range, workLeft_, resamplerLeft_);
    range = BlockRange{0, 0, periodFrames};
    right.resampleFrom(range, workRight_, resamplerRight_);
}

// The speed asked by play, tempo and wind, before scratching.
float DeckPlayer::baseSpeed() {
    float v = playing_.load(relaxed) ? tempoRatio() : 0.0f;
    if (stretchOn_.load(relaxed)) v *= stretchers_.stretchCorrection;
    float wind = windInput_.load(relaxed);
    if (wind > -windDeadZone && wind < windDeadZone)
        windAccumulator_ = 0.0f;
    else
        windAccumulator_ = std::clamp(windAccumulator_ + wind, -windRange, windRange);
    return v + windAccumulator_ / windRange;
}

float DeckPlayer::scratchSpeed(float v) {
    switch (scratchMode_.load(relaxed)) {
    case 0:
    case 1:
        return scratchFilter_.update(v);
    case 2:
        // A period without a new timecode value stands still.
        return tempoRatio() * timecodeSpeed_.exchange(0.0f, relaxed);
    default:
        return v;
    }
}

// Jumps back to the loop's start when the play position reaches its end, as often as the loop repeats;
// the distance run past the end is kept, so the jump lands in time.
void DeckPlayer::checkLoop() {
    Loop loop;
    if (!loopActive_.load(relaxed)) {
        loopPasses_ = 0;
        return;
    }
    if (!readActiveLoop(loop)) return;
    int64_t p = playFrame();
    int64_t start = msToFrames(loop.start);
    int64_t end = msToFrames(loop.end);
    if (start > end || start >= p + loopAhead) return;
    if (p >= end + loopLeftBehind) {
        loopPasses_ = 0;
        return;
    }
    if (end >= p + loopEndWindow) return;
    if (loop.repeats != -1 && loopPasses_ >= loop.repeats) return;
    seekTargetMs_.store(std::max(loop.start + framesToMs(int32_t(p - end)), 0.0), relaxed);
    ++loopPasses_;
}

// A change of direction, a seek or a change of time stretch each make the period a jump. True when one
// is pending.
bool DeckPlayer::noteDiscontinuities(Period& period) {
    period.discontinuity = jumpPending_.load(relaxed);
    if (period.reverse != lastReverse_) {
        lastReverse_ = period.reverse;
        sampleMemory_.setReverse(period.reverse);
        period.discontinuity = true;
    }
    if (seekTargetMs_.load(relaxed) >= 0.0) period.discontinuity = true;
    period.stretching = stretchOn_.load(relaxed);
    period.wasStretching = stretchWasOn_.load(relaxed);
    const uint8_t quality = stretchQuality_.load(relaxed);
    period.markers = (quality & stretchMarkersBit) != 0;
    period.grid = (quality & stretchGridBit) != 0;
    // Another stretcher while stretching starts like stretching itself: with a jump that resets it.
    if (period.markers != renderedMarkers_) {
        renderedMarkers_ = period.markers;
        if (period.stretching) period.wasStretching = false;
    }
    if (period.stretching != period.wasStretching) {
        stretchWasOn_.store(period.stretching, relaxed);
        period.discontinuity = true;
    }
    if (period.discontinuity) jumpPending_.store(true, relaxed);
    if (!period.stretching) period.magnitude *= tempoBend_.load(relaxed);
    return period.discontinuity;
}

void DeckPlayer::carryOutJump(Period& period) {
    jumpPending_.store(false, relaxed);
    if (landing_.exchange(false, relaxed)) {
        // Nothing of the old place: neither its frames read ahead nor a fade out of it.
        crossfadeActive_ = false;
        carryFrames_ = 0;
        period.newLeft = workLeft_.data;
        period.newRight = workRight_.data;
        fadeInPending_.store(true, relaxed);
    } else if (!crossfadeActive_) {
        fillCrossfade(period);
    }
    double target = seekTargetMs_.exchange(-1.0, relaxed);
    float error = positionError_.load(relaxed);
    if (target >= 0.0) {
        sampleMemory_.setPosition(uint32_t(std::max(msToFrames(target), 0)));
        positionError_.store(0.0f, relaxed);
    } else if (std::fabs(error) > repositionThreshold) {
        int64_t frame = int64_t(sampleMemory_.position()) + int64_t(error);
        sampleMemory_.setPosition(uint32_t(std::max<int64_t>(frame, 0)));
        positionError_.store(0.0f, relaxed);
    }
    if (period.stretching) {
        stretchers_.reset();
        // The vocoder's ratio is set again from the next period's wish.
        stretchers_.requestedStretch = 0.0f;
    }
    analyzerLead_ = 0;
    jumpHoldoff_ = jumpHoldoffPeriods;
}

// The outgoing audio of a jump: what would have followed, through the stretcher that was in use.
void DeckPlayer::fillCrossfade(Period& period) {
    crossfadeActive_ = true;
    crossfadeIndex_ = 0;
    float* fade[2] = {fadeLeft_.data, fadeRight_.data};
    int32_t n = -1;
    if (period.wasStretching && period.markers)
        n = feedAnalyzer(crossfadeFrames, crossfadeFeed, period);
    else if (period.wasStretching)
        n = stretchers_.phaseVocoder->setOutputFrames(crossfadeFrames);
    if (n < 0 || uint32_t(n) > fadeFrames) {
        // The carried frames are still played: the outgoing audio goes on from the read position.
        sampleMemory_.fetchAt(0, crossfadeFrames, fade[0], fade[1]);
        return;
    }
    bool end = sampleMemory_.fetchAt(0, uint32_t(n), fade[0], fade[1]);
    atEnd_.store(end, relaxed);
    if (end) return;
    int done = period.markers ? stretchers_.markerStretcher->process(fade, n, fade)
                              : stretchers_.phaseVocoder->process(fade, n, fade);
    if (done < 0) {
        std::fill_n(fade[0], crossfadeFrames, 0.0f);
        std::fill_n(fade[1], crossfadeFrames, 0.0f);
    }
}

// Asks the marker stretcher for outputFrames and lets the analyser place markers (from the audio ahead of
// the play position, chunk frames at a time, or on the grid) until it can answer; the input frames
// needed, or -1.
int32_t DeckPlayer::feedAnalyzer(int32_t outputFrames, int32_t chunk, const Period& period) {
    MarkerStretcher& stretcher = *stretchers_.markerStretcher;
    const float* channels[2] = {period.newLeft, period.newRight};
    int32_t n = stretcher.setOutputFrames(outputFrames);
    for (int32_t pass = 0; n < 0 && pass < maxAnalyzerPasses; ++pass) {
        if (period.grid) {
            stretchers_.onsetAnalyzer->addGridMarker();
        } else {
            // The audio ahead lies behind the read position when playing backwards.
            int32_t offset = period.reverse ? -analyzerLead_ : analyzerLead_;
            sampleMemory_.fetchAt(offset, uint32_t(chunk), period.newLeft, period.newRight);
            stretchers_.onsetAnalyzer->process(channels, chunk);
            analyzerLead_ += chunk;
        }
        n = stretcher.setOutputFrames(outputFrames);
    }
    return n;
}

// The period's new frames into the work blocks after the carry; false when the fetch reached the end.
bool DeckPlayer::fetchNew(Period& period) {
    if (!period.stretching) return fetchPlain(period);
    return period.markers ? fetchMarkers(period) : fetchVocoder(period);
}

// The read position runs ahead of the ideal play position by what was fetched.
void DeckPlayer::countFetched(const Period& period, int32_t frames) {
    float error = positionError_.load(relaxed);
    positionError_.store(period.reverse ? error + float(frames) : error - float(frames), relaxed);
}

bool DeckPlayer::fetchPlain(Period& period) {
    period.effective = 1.0f;
    bool end = sampleMemory_.fetch(period.fetchCount, period.newLeft, period.newRight);
    atEnd_.store(end, relaxed);
    if (!end) countFetched(period, int32_t(period.fetchCount));
    return !end;
}

bool DeckPlayer::fetchVocoder(Period& period) {
    PhaseVocoder& vocoder = *stretchers_.phaseVocoder;
    float r = stretchRatio(keyRatio(), tempoBend());
    if (r != stretchers_.requestedStretch) {
        stretchers_.requestedStretch = r;
        stretchers_.stretchCorrection = r;
        if (vocoder.setRatio(&stretchers_.stretchCorrection) != DSP_OK) stretchers_.stretchCorrection = r;
        stretchers_.stretchCorrection /= r;
    }
    period.effective = stretchers_.stretchCorrection * r;
    int32_t n = vocoder.setOutputFrames(int(period.fetchCount));
    if (!fitsWork(n)) return silenceNew(period);
    bool end = sampleMemory_.fetch(uint32_t(n), period.newLeft, period.newRight);
    atEnd_.store(end, relaxed);
    if (end) return false;
    countFetched(period, n);
    float* work[2] = {period.newLeft, period.newRight};
    if (vocoder.process(work, n, work) < 0) silenceNew(period);
    return true;
}

bool DeckPlayer::fetchMarkers(Period& period) {
    float r = stretchRatio(keyRatio(), tempoBend());
    stretchers_.stretchCorrection = r;
    stretchers_.markerStretcher->setRate(&stretchers_.stretchCorrection);
    stretchers_.stretchCorrection /= r;
    period.effective = stretchers_.stretchCorrection * r;
    int32_t n = feedAnalyzer(int32_t(period.fetchCount), analyzerFeed, period);
    if (!fitsWork(n)) {
        // Start the stretcher afresh rather than ask again every period.
        stretchers_.reset();
        analyzerLead_ = 0;
        return silenceNew(period);
    }
    bool end = sampleMemory_.fetch(uint32_t(n), period.newLeft, period.newRight);
    atEnd_.store(end, relaxed);
    if (end) return false;
    analyzerLead_ -= n;
    countFetched(period, n);
    float* work[2] = {period.newLeft, period.newRight};
    if (stretchers_.markerStretcher->process(work, n, work) < 0) silenceNew(period);
    return true;
}

// The stretcher's input must fit the work blocks after the carry.
bool DeckPlayer::fitsWork(int32_t frames) const {
    return frames >= 0 && uint32_t(frames) <= workFrames - uint32_t(carryFrames_);
}

// A period the stretcher could not serve: its new frames are silence, and the play position stays.
bool DeckPlayer::silenceNew(Period& period) {
    std::fill_n(period.newLeft, period.fetchCount, 0.0f);
    std::fill_n(period.newRight, period.fetchCount, 0.0f);
    return true;
}

// The first new frames after a jump blend linearly from the outgoing audio into the new.
void DeckPlayer::blendCrossfade(const Period& period) {
    for (uint32_t i = 0; crossfadeActive_ && i < period.fetchCount; ++i) {
        float g = float(crossfadeIndex_) / float(crossfadeFrames);
        period.newLeft[i] = fadeLeft_.data[crossfadeIndex_] * (1.0f - g) + period.newLeft[i] * g;
        period.newRight[i] = fadeRight_.data[crossfadeIndex_] * (1.0f - g) + period.newRight[i] * g;
        if (++crossfadeIndex_ == crossfadeFrames) crossfadeActive_ = false;
    }
}

// Resamples the period out of the work blocks, fades it in after play or load, and moves the ideal play
// position (and a deferred seek target) on by what was used.
void DeckPlayer::finishPeriod(Period& period, AudioBlock& left, AudioBlock& right) {
    BlockRange range{0, 0, periodFrames};
    left.resampleFrom(range, workLeft_, resamplerLeft_);
    const uint32_t consumed = range.sourceIndex;
    range = BlockRange{0, 0, periodFrames};
    right.resampleFrom(range, workRight_, resamplerRight_);
    if (fadeInPending_.exchange(false, relaxed)) {
        fadeIn(left);
        if (&right != &left) fadeIn(right);
    }
    int64_t carry = int64_t(carryFrames_) + period.fetchCount - consumed;
    carryFrames_ = int32_t(std::max<int64_t>(carry, 0));
    float advance = float(consumed) / period.effective;
    if (period.reverse) advance = -advance;
    positionError_.store(positionError_.load(relaxed) + advance, relaxed);
    if (jumpPending_.load(relaxed)) advanceDeferredSeek(advance);
    range = BlockRange{consumed, 0, uint32_t(carryFrames_)};
    workLeft_.copyFrom(range, workLeft_);
    range = BlockRange{consumed, 0, uint32_t(carryFrames_)};
    workRight_.copyFrom(range, workRight_);
}

void DeckPlayer::fadeIn(AudioBlock& block) {
    uint32_t count = std::min(block.frames, periodFrames);
    for (uint32_t i = 0; i < count; ++i)
        block.data[i] *= float(i) / float(periodFrames);
}

// A seek waiting out the hold-off moves on with the music, so that it lands where the music would be. A
// new target from the GUI in the meantime is kept as it is.
void DeckPlayer::advanceDeferredSeek(float advance) {
    double target = seekTargetMs_.load(relaxed);
    if (target < 0.0) return;
    double moved = std::max(target + framesToMs(int32_t(advance)), 0.0);
    seekTargetMs_.compare_exchange_strong(target, moved, relaxed);
}
