#pragma once
// Keeps a timecode decoder from delivering a wrong place. The decoder expects the needle where its latest
// delivered place and the speed since put it; a place read near there is delivered at once. A place read
// elsewhere (a needle drop, a skip, the first read after a start) is held back until a second read, made with
// further bits of the record, agrees with it. Lives inside a TimecodeDecoder, used on its real-time thread
// only; allocates nothing.
//
// Places are code bits (as the decoder's positions); travel is the decoder's running sum of its per-frame
// rates (frames of the record, negative backwards); bit numbers count the channel-0 bits the decoder took in.

#include <cstdint>

class TimecodeJumpGuard {
public:
    // A read within this many bits of the expected place agrees with it.
    static constexpr double kNearBits = 2.0;
    // A read that jumps is confirmed only by a read made at least this many bits later.
    static constexpr int64_t kConfirmBits = 1;

    // Whether the place read now may be delivered; when it may, it becomes the expected place.
    bool accept(double place, double travel, int64_t bit);
    // Drops a place waiting for confirmation (its bits no longer count as evidence).
    void dropCandidate() { pending_ = false; }
    // Forgets everything: the next place read must be confirmed.
    void forget() {
        known_ = false;
        pending_ = false;
    }
    bool knowsPlace() const { return known_; }
    // The expected place for the given travel (valid when knowsPlace()).
    double expected(double travel) const;

private:
    bool known_ = false;
    double place_ = 0.0;
    double placeTravel_ = 0.0;
    bool pending_ = false;
    double candidate_ = 0.0;
    double candidateTravel_ = 0.0;
    int64_t candidateBit_ = 0;
};
