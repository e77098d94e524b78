#pragma once
// Coordinate arithmetic done in 64 bits and brought back into the 32-bit range, so that no far-off
// coordinate from a resource or a caller can overflow. Pure functions.

#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t clamp32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
