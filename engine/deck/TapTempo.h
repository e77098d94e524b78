#pragma once
// Turns the times of the user's taps into a mean interval, a BPM and a deviation. Intervals must lie within
// 240 .. 1200 ms; once two are known, a tap far off the mean is rejected or ignored. The last 48 intervals
// make the BPM; averageBpm covers every accepted interval since the reset.
// Used by the GUI thread only (through its deck); the clock is injectable for tests.

#include "engine/deck/MsClock.h"

#include <cstdint>

class TapTempo {
public:
    static constexpr int32_t maxIntervals = 48;
    static constexpr uint32_t shortestMs = 240;
    static constexpr uint32_t longestMs = 1200;

    explicit TapTempo(MsClock clock = tickClockMs);

    void reset();
    // One tap now: 1 accepted (or the first tap), 0 ignored (off the mean; the next interval starts here),
    // -1 rejected.
    int32_t tap();
    // 60000 × count / sum over every accepted interval; 0.0 when there is none.
    float averageBpm() const;

    float bpm() const { return bpm_; }
    // 50 × the standard error of the mean interval / the mean: a relative uncertainty in percent; -1.0
    // until three intervals are stored.
    float deviation() const { return deviation_; }
    // Intervals counted since the reset; -1 before the first tap.
    int32_t count() const { return count_; }
    int32_t stored() const { return stored_; }

private:
    int32_t reject();
    void store(uint32_t interval);
    void update();

    MsClock clock_;
    float bpm_ = 0.0f;
    float deviation_ = -1.0f;
    int32_t count_ = -1;
    int32_t stored_ = 0;
    uint32_t intervals_[maxIntervals] = {};
    uint32_t lastTapMs_ = 0;
    uint32_t sum_ = 0;
};
