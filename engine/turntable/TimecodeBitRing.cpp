#include "engine/turntable/TimecodeBitRing.h"

void TimecodeBitRing::push(float rate, int32_t bit) {
    const bool forwards = rate >= 0.0f;
    slots[wrap(forwards ? start + count : start - count)] = bit;
    if (++count == kSlots) {
        start = wrap(start + (forwards ? 1 : -1));
        count = kSlots - 1;
    }
}

int32_t TimecodeBitRing::read(float rate, int32_t from, int32_t n) const {
    if (rate < 0.0f) from = from - n + 1;
    int32_t result = 0;
    for (int32_t k = 0; k < n; ++k)
        result = (result << 1) + (slots[wrap(from + k)] & 1);
    return result;
}
