#pragma once
// Coordinate arithmetic of the picture code done wide and brought back into the 32-bit range, so that no
// far-off coordinate a caller passes can overflow. Internal to the Picture sources.

#include <cstdint>
#include <limits>

inline int32_t clampToInt32(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

inline int32_t addClamped(int32_t a, int64_t b) {
    return clampToInt32(int64_t{a} + b);
}
