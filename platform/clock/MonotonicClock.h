#pragma once
// The monotonic clock behind the tick counter and the stopwatches. Free of locks and allocation, so real-time
// threads may read it. Tests may install a clock of their own; the installed source applies to every thread.

#include <cstdint>

namespace platform {

// A clock source returns nanoseconds since an arbitrary fixed point and never goes backwards.
using ClockSource = uint64_t (*)();

// Nanoseconds of CLOCK_MONOTONIC, or of the installed source.
uint64_t monotonicNanoseconds();

// Installs a source in place of CLOCK_MONOTONIC; null puts the system clock back.
void setClockSource(ClockSource source);

} // namespace platform
