#include "engine/sources/Resampler.h"

void Resampler::reset() {
    phase = 0;
    step = 0x10000;
    for (float& sample : history)
        sample = 0.0f;
}

// Every output sample adds the step and carries the whole part out of the phase, so the carries of n
// samples add up to the whole part of phase + n × step.
uint32_t Resampler::sourceFramesFor(uint32_t n) const {
    uint64_t consumed = (uint64_t{phase} + uint64_t{n} * step) >> 16;
    return consumed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(consumed);
}
