/*
 * Stores bits on a circle of slots, with the sign of rate choosing the direction of growth.
 */
#include "engine/turntable/TimecodeBitRing.h"

void TimecodeBitRing::push(float rate, int32_t bit) {
    const bool forwards = rate >= 0.0f;
    slots[wrap(forwards ? start + count : start - count)] = bit;
    // The 32nd bit pushes out the oldest: start moves one slot on and count falls back to 31.
    if (++count == kSlots) {
        start = wrap(start + (forwards ? 1 : -1));
        count = kSlots - 1;
    }
}

int32_t TimecodeBitRing::read(float rate, int32_t from, int32_t n) const {
    // Backwards, from = 10 and n = 4 read slots 7 to 10.
    if (rate < 0.0f) from = from - n + 1;
    int32_t result = 0;
    for (int32_t k = 0; k < n; ++k)
        result = (result << 1) + (slots[wrap(from + k)] & 1);
    return result;
}

void TimecodeBitRing::invertLatest(float rate, int32_t n) {
    const int32_t step = rate < 0.0f ? 1 : -1;
    int32_t slot = latest(rate);
    for (int32_t k = 0; k < n && k < count; ++k) {
        slots[slot] ^= 1;
        slot = wrap(slot + step);
    }
}
