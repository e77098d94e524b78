/*
 * Answers where the deck is and how long its track is, converts between frames and milliseconds,
 * and records seek and scrub requests. The queries work from the format atomics, the sample memory
 * and the clock anchors, without a lock. Requests are only stored as targets here, and the
 * position queries report a pending target in place of the real position.
 */
#include "engine/deck/DeckPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

double DeckPlayer::positionMs(bool interpolate, uint32_t clock) const {
    int32_t rate = format_.rate.load(std::memory_order_acquire);
    if (rate <= 0) return 0.0;
    double target = seekTargetMs_.load(std::memory_order_relaxed);
    if (target >= 0.0) return target;
    double frame = interpolate
                       ? anchors_.frameAt(clock)
                       : sampleMemory_.position() + double(positionError_.load(std::memory_order_relaxed));
    return frame * 1000.0 / rate;
}

int32_t DeckPlayer::playFrame() const {
    // Goes through positionMs so that a pending seek also counts for the clock anchors.
    return msToFrames(positionMs(false, 0));
}

void DeckPlayer::setClockAnchor(uint32_t clock) {
    anchors_.set(clock, playFrame());
}

void DeckPlayer::advanceClockAnchor(float clockDelta) {
    anchors_.advance(clockDelta, playFrame());
}

float DeckPlayer::positionSeconds() const {
    if (!hasSource()) return 0.0f;
    float scrub = scrubSeconds_.load(std::memory_order_relaxed);
    if (scrub >= 0.0f) return scrub;
    return sampleMemory_.currentBlock() * format_.msPerBlock.load(std::memory_order_relaxed) / 1000.0f;
}

float DeckPlayer::lengthSeconds() const {
    if (!isLoaded()) return 0.0f;
    return format_.msPerBlock.load(std::memory_order_relaxed) *
           format_.blockCount.load(std::memory_order_relaxed) / 1000.0f;
}

float DeckPlayer::remainingSeconds() const {
    // A scrub position beyond the end would otherwise give a negative rest.
    return std::max(lengthSeconds() - positionSeconds(), 0.0f);
}

uint32_t DeckPlayer::lengthFrames() const {
    if (!isLoaded()) return 0;
    // Multiplied in 64 bits, since the product of two 32-bit counts can overflow; the result is
    // then capped.
    uint64_t frames = uint64_t{format_.blockSize.load(std::memory_order_relaxed)} *
                      format_.blockCount.load(std::memory_order_relaxed);
    return static_cast<uint32_t>(std::min<uint64_t>(frames, std::numeric_limits<uint32_t>::max()));
}

double DeckPlayer::framesToMs(int32_t frames) const {
    int32_t rate = format_.rate.load(std::memory_order_acquire);
    return rate > 0 ? frames * 1000.0 / rate : 0.0;
}

int32_t DeckPlayer::msToFrames(double ms) const {
    int32_t rate = format_.rate.load(std::memory_order_acquire);
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (rate <= 0 || std::isnan(ms)) return 0;
    // Adding 0.5 before the truncation rounds positive times to the nearest frame: 0.99 ms at
    // 44100 Hz is 43.66 frames and gives 44. The clamp keeps the cast within range.
    double frames = std::clamp(rate * ms * 0.001 + 0.5, double(std::numeric_limits<int32_t>::min()),
                               double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(frames);
}

void DeckPlayer::seekMs(double ms) {
    if (!hasSource()) return;
    // A negative target means that no seek is pending, so earlier times, and NaN, become 0.
    seekTargetMs_.store(ms > 0.0 ? ms : 0.0, std::memory_order_relaxed);
}

void DeckPlayer::landAtMs(double ms) {
    if (!hasSource()) return;
    landing_.store(true, std::memory_order_relaxed);
    seekTargetMs_.store(ms > 0.0 ? ms : 0.0, std::memory_order_relaxed);
}

void DeckPlayer::setScrubPosition(float seconds) {
    // A negative value ends the scrub display, since positionSeconds uses only values from 0 up.
    if (hasSource()) scrubSeconds_.store(seconds, std::memory_order_relaxed);
}
