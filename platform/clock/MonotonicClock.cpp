/*
 * Reads CLOCK_MONOTONIC as nanoseconds, or calls a replacement source kept in an atomic pointer.
 */
#include "platform/clock/MonotonicClock.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {

std::atomic<ClockSource> installedSource{nullptr};

uint64_t systemNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint64_t monotonicNanoseconds() {
    // Loaded once, so a reset to null on another thread cannot fall between the test and the call.
    ClockSource source = installedSource.load(std::memory_order_acquire);
    return source ? source() : systemNanoseconds();
}

void setClockSource(ClockSource source) {
    installedSource.store(source, std::memory_order_release);
}

} // namespace platform
