#pragma once
// The mouse wheel's unit: the delta of one notch in a wheel event. Scrolling controls divide wheel deltas by
// it, so that one notch scrolls one line. A constant, any thread.

#include <cstdint>

inline constexpr int32_t wheelNotchDelta() {
    return 120;
}
