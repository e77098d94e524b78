#pragma once
// What the decks can play, checked by every track source at open: the deck resamples from the source rate
// with a bounded work block and divides by the rate in several places, so rates outside this range are
// refused rather than played.

#include <cstdint>

constexpr uint32_t minSourceRate = 4000;
constexpr uint32_t maxSourceRate = 192000;

inline bool isPlayableRate(uint64_t rate) {
    return rate >= minSourceRate && rate <= maxSourceRate;
}
