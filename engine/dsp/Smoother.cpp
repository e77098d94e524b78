/*
 * Runs a one-pole recursion sample by sample, keeping each output as feedback for the next, so
 * cutting a signal into blocks changes nothing.
 */
#include "engine/dsp/Smoother.h"

#include <cmath>

DspResult createSmoother(Smoother** out, float c) {
    *out = nullptr;
    if (!std::isfinite(c)) return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, c);
}

float Smoother::step(float x) {
    const float y = feedback_ * previousOutput_ + gain_ * x;
    previousOutput_ = y;
    return y;
}

void Smoother::processBlock(const float* in, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = step(in[i]);
}
