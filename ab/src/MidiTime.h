#pragma once
// The audio layer's millisecond clock: the system's monotonic clock in milliseconds, low 32 bits. MIDI input
// is stamped with it and devices stamp each block's start with it. Free of locks and allocation.

#include <cstdint>

uint32_t midiClockMilliseconds();
