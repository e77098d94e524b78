// The position side of the timecode decoder: the bits of both channels go into their rings, channel 1's
// frame markers name a coarse window, and the latest channel-0 bits are searched for in it.
//
// A wrong position makes the deck jump in the middle of a mix, which is far worse than no position for a few
// milliseconds. So the rings only ever hold bits read in one sweep of the needle: they start over when the
// signal stops or breaks off (a lift, a skip, a missed half-cycle) and when the record turns, and they take
// bits again only once both channels' bits are sure. A place away from where the decoder expects the needle
// is delivered only when a later read agrees with it (TimecodeJumpGuard).

#include "engine/turntable/TimecodeDecoder.h"

#include "engine/turntable/TimecodeLookup.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLongestBitPeriod = 441.0f;
constexpr float kShortestBitPeriod = 4.0f;
constexpr int32_t kUncountedBits = 50;
// Half-cycles within these parts of the steady one are steady.
constexpr float kShortestHalfCycle = 0.6f;
constexpr float kLongestHalfCycle = 1.6f;
constexpr float kNewHalfAgreement = 0.2f;
constexpr int32_t kNewHalfCycles = 3;

} // namespace

// A half-cycle much shorter or longer than the steady one means an extremum was missed or added, or the
// needle left the groove: its bit is worth nothing. The steady length follows the speed as it changes; a new
// length that several half-cycles in a row agree on (the record came back at another speed) is taken over.
bool TimecodeDecoder::steadyHalfCycle(const Channel& ch) {
    const float d = ch.latestTime - ch.previousTime;
    const float expected = steadyHalf_ > 0.0f ? steadyHalf_ : std::fabs(periodBefore_);
    if (d >= kShortestHalfCycle * expected && d <= kLongestHalfCycle * expected) {
        steadyHalf_ = expected + 0.5f * (d - expected);
        newHalfCount_ = 0;
        return true;
    }
    if (std::fabs(d - newHalf_) <= kNewHalfAgreement * newHalf_) {
        if (++newHalfCount_ >= kNewHalfCycles) {
            steadyHalf_ = d;
            newHalfCount_ = 0;
            return true;
        }
    } else {
        newHalf_ = d;
        newHalfCount_ = 1;
    }
    return false;
}

void TimecodeDecoder::restartRings() {
    ringDirection_ = 0;
    locked_ = false;
    brokenOff_ = true;
}

// The rings start where the bits of the two channels line up: reading forwards channel 1's extremum n comes
// half a bit before channel 0's, backwards half a bit after it. A bit of either channel goes into the slot of
// its extremum number, so the ring that starts later starts one slot on.
void TimecodeDecoder::startRings(int32_t direction) {
    const int32_t s = rings_[0].start;
    const bool first0 = ch_[0].accepted;
    if (direction > 0) {
        rings_[0].restartAt(s);
        rings_[1].restartAt(first0 ? s + 1 : s);
    } else {
        rings_[1].restartAt(s);
        rings_[0].restartAt(first0 ? s : s - 1);
    }
    unsure_[0] = 0;
    unsure_[1] = 0;
    marker_.reset(static_cast<float>(direction));
    ringDirection_ = direction;
}

void TimecodeDecoder::pushBits() {
    tookBit_ = false;
    // Moving one way, the channels take turns and each one's maxima and minima alternate. Where the record
    // turns, one channel shows two extrema in a row, often before the speed's sign has followed; bits read
    // on across the turn would come in the wrong order.
    bool inOrder[2] = {true, true};
    for (int32_t c = 0; c < 2; ++c) {
        if (!ch_[c].accepted) continue;
        inOrder[c] = lastChannel_ != c && ch_[c].polarity != ch_[c].previousPolarity;
        lastChannel_ = c;
    }
    bool steady = true;
    for (Channel& ch : ch_) {
        if (!ch.accepted) continue;
        // The first half-cycle after an unsteady one starts at an extremum of doubtful height: its level
        // says nothing sure; the ones after it are measured between two good extrema.
        const bool after = ch.steady;
        ch.steady = steadyHalfCycle(ch) && inOrder[&ch - ch_];
        ch.bitKnown = ch.steady && (ch.bitKnown || (after && ch.definite));
        steady = steady && ch.steady;
    }
    // Bits are read in a range of speeds. The steady half-cycle says best where the speed is: the period
    // carries a break in the signal along for a few extrema.
    const float half = steadyHalf_ > 0.0f ? steadyHalf_ : std::fabs(period_);
    if (half > kLongestBitPeriod || half < kShortestBitPeriod) {
        tracking_ = false;
        reentry_ = true;
        return;
    }
    tracking_ = true;
    const int32_t direction = rate_ >= 0.0f ? 1 : -1;
    if (reentry_ || !steady || (ringDirection_ != 0 && direction != ringDirection_)) restartRings();
    reentry_ = false;
    if (!steady) return;
    if (ringDirection_ == 0) startRings(direction);
    if (ch_[0].accepted) takeBit(0);
    if (ch_[1].accepted) takeBit(1);
}

// A definite level says that this bit and the one before it are equal: the unsure bits before it are set
// right, all at once, since each of them only said that it differs from the one before.
void TimecodeDecoder::takeBit(int32_t c) {
    TimecodeBitRing& ring = rings_[c];
    const int32_t bit = ch_[c].bit;
    bool corrected = false;
    if (ch_[c].bitKnown && unsure_[c] > 0) {
        if ((ring.slots[ring.latest(rate_)] & 1) != bit) {
            ring.invertLatest(rate_, unsure_[c]);
            corrected = true;
        }
        unsure_[c] = 0;
    }
    ring.push(rate_, bit);
    if (!ch_[c].bitKnown) ++unsure_[c];
    if (c == 0) {
        bitCount_.fetch_add(1, std::memory_order_relaxed);
        ++bitsTaken_;
        tookBit_ = true;
    } else if (corrected) {
        marker_.rescan(rate_, ring);
    } else {
        marker_.onBit(rate_, bit, ring);
    }
}

void TimecodeDecoder::lookUpPosition() {
    locked_ = false;
    TimecodeLookup lookup;
    if (!tookBit_ || !tracking_ || unsure_[0] > 0 || unsure_[1] > 0 ||
        !lookUpTimecode(*code_, rings_[0], rings_[1], marker_, rate_, lookup))
        return;
    if (lookup.coarse >= 0 && lookup.found >= 0) {
        readRate_.store(readRate() + 1.0f, std::memory_order_relaxed);
        readsTotal_.fetch_add(1, std::memory_order_relaxed);
        if (state() == Verifying) {
            ++wiringReads_;
            ++wiringLookups_;
        }
        const int32_t place = lookup.place(rate_);
        if (guard_.accept(place, travel_, bitsTaken_)) {
            locked_ = true;
            position_ = place;
            positionTravel_ = travel_;
            positionFrame_ = framesSeen_;
        }
        return;
    }
    if (bitCount() > kUncountedBits) {
        errorsTotal_.fetch_add(1, std::memory_order_relaxed);
        if (state() == Verifying) ++wiringLookups_;
    }
    errorRate_.store(errorRate() + 1.0f, std::memory_order_relaxed);
}

// The place read at some frame, taken back to the block's first frame by the travel between the two. Of the
// places read in a block the one read nearest its first frame is delivered: the speed is least able to go
// wrong over the shortest way. A place read in an earlier block counts only on the block's first frame, and
// only when the next channel-0 extremum is not yet due: past that the signal has slowed, stopped or turned,
// and taking the place on by the speed would guess.
bool TimecodeDecoder::deliverPosition(double* position, int32_t frame, double rateSum, double blockTravel,
                                      int64_t& nearest) const {
    const int32_t s = state();
    if (!locked_ || rateSum < 0.0 || (s != Verifying && s != Tracking)) return false;
    const int64_t first = framesSeen_ - frame;
    const int64_t distance = positionFrame_ >= first ? positionFrame_ - first : first - positionFrame_;
    if (positionFrame_ < first && (frame > 0 || static_cast<float>(distance) > std::fabs(period_)))
        return false;
    if (distance >= nearest) return false;
    nearest = distance;
    const double travelled = positionTravel_ - blockTravel;
    *position = std::max(static_cast<double>(position_) * kFramesPerBit - travelled, 0.0);
    return true;
}
