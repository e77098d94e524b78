#include "engine/deck/BpmRange.h"

#include <cmath>

namespace {

float foldOctaves(float bpm, float base) {
    while (bpm < base)
        bpm *= 2.0f;
    while (bpm > base * 2.01f)
        bpm *= 0.5f;
    return bpm;
}

// On equal distance the earlier factor wins.
float nearestRatio(float bpm, float base) {
    static constexpr float factors[] = {1.0f, 2.0f, 0.5f, 1.5f, 0.6666667f, 1.3333333f, 0.75f, 1.25f, 0.8f};
    float best = factors[0];
    float bestDistance = std::fabs(bpm * best - base);
    for (float factor : factors) {
        float distance = std::fabs(bpm * factor - base);
        if (distance < bestDistance) {
            best = factor;
            bestDistance = distance;
        }
    }
    return bpm * best;
}

} // namespace

float applyBpmRange(int32_t mode, float bpm, float base) {
    // Also keeps NaN and infinity out of the folding loops.
    if (!(base > 1.0f && bpm > 1.0f) || !std::isfinite(bpm) || !std::isfinite(base)) return bpm;
    switch (mode) {
    case BpmRangeOctave:
        return foldOctaves(bpm, base);
    case BpmRangeTriplet: {
        float folded = foldOctaves(bpm, base);
        return folded > base * 1.5f ? folded * 0.6666667f : folded;
    }
    case BpmRangeNearest:
        return nearestRatio(bpm, base);
    default:
        return bpm;
    }
}
