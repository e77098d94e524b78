/*
 * Splits the ten bytes into sign, exponent and mantissa, settles the special values, then shifts
 * the fraction out.
 */
#include "engine/sources/ExtendedFloat.h"

uint32_t extendedToUInt32(const uint8_t* bytes) {
    bool negative = (bytes[0] & 0x80) != 0;
    int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i)
        mantissa = (mantissa << 8) | bytes[i];
    if (negative || mantissa == 0 || exponent == 0x7FFF) return negative || mantissa == 0 ? 0 : UINT32_MAX;
    // value = mantissa × 2^(exponent - 16383 - 63), the mantissa carrying its integer bit explicitly.
    int shift = exponent - 16383 - 63;
    if (shift >= 0) return UINT32_MAX;
    if (shift <= -64) return 0;
    // For 44100 the exponent is 16398, so shift is -48 and the mantissa 0xAC44000000000000 becomes
    // 0xAC44.
    uint64_t whole = mantissa >> -shift;
    return whole > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(whole);
}
