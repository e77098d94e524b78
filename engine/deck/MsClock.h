#pragma once
// A millisecond clock for user timing (taps): the tick clock by default, replaceable in tests. Wraps after
// 49 days; callers take differences in unsigned arithmetic.

#include <cstdint>
#include <functional>

using MsClock = std::function<uint32_t()>;

// The tick counter in milliseconds, low 32 bits.
uint32_t tickClockMs();
