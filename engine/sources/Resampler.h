#pragma once
// The state of one resampling stream: a 16.16 fixed-point read phase and step, and the last four source
// samples the cubic interpolator works on. A deck keeps one per channel so that consecutive blocks join
// without clicks; AudioBlock::resampleFrom advances it. Owned by its deck, used on that deck's audio thread.

#include <cstdint>

class Resampler {
public:
    Resampler() { reset(); }

    // Phase 0, step 0x10000 (one source sample per output sample), history silent.
    void reset();

    // The number of source samples that n further output samples will consume from the current phase at
    // the current step; exactly the count AudioBlock::resampleFrom adds to its range's source index.
    uint32_t sourceFramesFor(uint32_t n) const;

    uint32_t phase = 0; // the fraction lives in the low 16 bits
    uint32_t step = 0x10000;
    float history[4] = {}; // oldest first, newest last
    bool interpolate = true;
};
