#pragma once
// Two readings of the tick counter (Timing.h), taken by start and stop; the elapsed ticks are their
// tickDifference. A plain value for one thread at a time; real-time safe.

#include <cstdint>

class Stopwatch {
public:
    int64_t start();
    int64_t stop();

    int64_t startReading() const { return start_; }
    int64_t stopReading() const { return stop_; }

private:
    int64_t start_ = 0;
    int64_t stop_ = 0;
};
