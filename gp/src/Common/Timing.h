#pragma once
// The tick clock: a monotonic counter of 1 000 000 ticks a second, and plain sleeping. The tick functions
// keep no state, allocate nothing and take no lock, so real-time threads may call them.

#include <cstdint>

// Ticks per second, the low 32 bits.
uint32_t tickFrequency();
// The counter now.
int64_t readTickCounter();
// ticks × 1000 ÷ tickFrequency, truncated toward zero; exact for every 64-bit tick count.
int64_t ticksToMilliseconds(int64_t ticks);
// The low 32 bits of end − start: right across any number of counter wraps for spans under 2^31 ticks.
int32_t tickDifference(int64_t start, int64_t end);
// Sleeps the calling thread; signals do not cut it short.
void sleepMilliseconds(uint32_t milliseconds);
