#pragma once
// How the "Deck Tempo" and "Deck Key" control values map to ratios, both ways. Mix and controller files
// store these values, so the scales never change. r is the deck's tempo range (half width).

#include <algorithm>
#include <cstdint>

// 32768 is ratio 1.0; 0 and 65536 are 1 - r and 1 + r.
inline float tempoOfValue(int32_t value, float r) {
    return (1.0f - r) + float(value) * 2.0f * r / 65536.0f;
}
inline int32_t valueOfTempo(float ratio, float r) {
    return r > 0.0f ? int32_t((ratio - (1.0f - r)) / (2.0f * r) * 65536.0f + 0.5f) : 32768;
}
// 0 is ratio 0.5, 32768 is 1.0, 65536 is 2.0.
inline float keyOfValue(int32_t value) {
    return value >= 32768 ? float(value) / 32768.0f : 0.5f + 0.5f * float(value) / 32768.0f;
}
inline int32_t valueOfKey(float ratio) {
    const float x = std::clamp(ratio >= 1.0f ? ratio : 2.0f * ratio - 1.0f, 0.0f, 2.0f);
    return int32_t(x * 32768.0f + 0.5f);
}
