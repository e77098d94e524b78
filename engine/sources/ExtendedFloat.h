#pragma once
// The 80-bit IEEE 754 extended number that AIFF files use for their sample rate.

#include <cstdint>

// The big-endian 10-byte value cut toward zero. Negative values give 0; values beyond 32 bits, infinity and
// NaN give UINT32_MAX, so a rate check refuses them rather than seeing them wrap.
uint32_t extendedToUInt32(const uint8_t* bytes);
