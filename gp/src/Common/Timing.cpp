#include "gp/src/Common/Timing.h"

#include "platform/clock/MonotonicClock.h"
#include "platform/clock/Sleep.h"

namespace {

// A microsecond tick keeps tickDifference meaningful for 35 minutes; a nanosecond one would wrap in seconds.
constexpr uint64_t nanosecondsPerTick = 1000;

} // namespace

uint32_t tickFrequency() {
    return static_cast<uint32_t>(1000000000u / nanosecondsPerTick);
}

int64_t readTickCounter() {
    return static_cast<int64_t>(platform::monotonicNanoseconds() / nanosecondsPerTick);
}

int64_t ticksToMilliseconds(int64_t ticks) {
    const int64_t frequency = tickFrequency();
    if (frequency == 0) return 0;
    // Quotient and remainder apart: ticks × 1000 itself would overflow for very large counts.
    const int64_t whole = ticks / frequency;
    const int64_t part = ticks % frequency;
    return whole * 1000 + part * 1000 / frequency;
}

int32_t tickDifference(int64_t start, int64_t end) {
    const uint64_t span = static_cast<uint64_t>(end) - static_cast<uint64_t>(start);
    return static_cast<int32_t>(static_cast<uint32_t>(span));
}

void sleepMilliseconds(uint32_t milliseconds) {
    platform::sleepMilliseconds(milliseconds);
}
