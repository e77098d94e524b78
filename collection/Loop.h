#pragma once
// A loop as the decks keep it: start and end in ms (below 0.0 means unset) and a repeat count, -1 for
// endless. A track stores the count as a byte (255 by default), which reads as -1 when taken as signed.

#include <cstdint>

struct Loop {
    double start = -1.0;
    double end = -1.0;
    int32_t repeats = -1;

    void reset() { *this = Loop(); }
    // The loop is set and ms lies within it, with 3 ms of slack on either side.
    bool contains(double ms) const { return start >= 0.0 && start - 3.0 <= ms && ms <= end + 3.0; }
};
