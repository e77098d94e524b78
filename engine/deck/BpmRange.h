#pragma once
// Folds a BPM into the range a DJ wants it in, against a reference BPM: 0 leaves it, 1 folds octaves
// (doubling below the reference, halving above twice it), 2 also takes a triplet down, 3 picks the simple
// ratio that comes nearest to the reference. A pure function, any thread.

#include <cstdint>

enum BpmRangeMode : int32_t {
    BpmRangeNone = 0,
    BpmRangeOctave = 1,
    BpmRangeTriplet = 2,
    BpmRangeNearest = 3
};

// The BPM as the mode folds it; unchanged unless bpm and base are both above 1.0 (and for unknown modes).
float applyBpmRange(int32_t mode, float bpm, float base);
