// The position side of the timecode decoder: the bits of both channels go into their rings, channel 1's
// frame markers name a coarse window, and the latest channel-0 bits are searched for in it.

#include "engine/turntable/TimecodeDecoder.h"

#include "engine/turntable/TimecodeLookup.h"

#include <cmath>

namespace {

constexpr float kLongestBitPeriod = 441.0f;
constexpr float kShortestBitPeriod = 4.0f;
constexpr int32_t kUncountedBits = 50;

} // namespace

void TimecodeDecoder::pushBits() {
    const float magnitude = std::fabs(period_);
    if (magnitude > kLongestBitPeriod || magnitude < kShortestBitPeriod) {
        tracking_ = false;
        reentry_ = true;
        return;
    }
    tracking_ = true;
    if (reentry_) {
        rings_[0].count = 0;
        rings_[1].count = 0;
        if (ch_[0].accepted) rings_[1].start = TimecodeBitRing::wrap(rings_[1].start + 1);
        marker_.reset(rate_);
        reentry_ = false;
    }
    if (ch_[0].accepted) {
        rings_[0].push(rate_, ch_[0].bit);
        bitCount_.fetch_add(1, std::memory_order_relaxed);
    }
    if (ch_[1].accepted) {
        rings_[1].push(rate_, ch_[1].bit);
        marker_.onBit(rate_, ch_[1].bit, rings_[1]);
    }
}

void TimecodeDecoder::lookUpPosition() {
    locked_ = false;
    TimecodeLookup lookup;
    if (!ch_[0].accepted || !tracking_ ||
        !lookUpTimecode(*code_, rings_[0], rings_[1], marker_, rate_, lookup))
        return;
    if (lookup.coarse >= 0) position_ = lookup.found;
    if (lookup.coarse >= 0 && lookup.found >= 0) {
        locked_ = true;
        if (rate_ > 0.0f) position_ = lookup.bits + lookup.found;
        readRate_.store(readRate() + 1.0f, std::memory_order_relaxed);
        readsTotal_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (bitCount() > kUncountedBits) errorsTotal_.fetch_add(1, std::memory_order_relaxed);
    errorRate_.store(errorRate() + 1.0f, std::memory_order_relaxed);
}
