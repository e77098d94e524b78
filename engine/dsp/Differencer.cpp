/*
 * Weights the current and the previous input sample and carries the latter from call to call.
 */
#include "engine/dsp/Differencer.h"

#include <cmath>

DspResult createDifferencer(Differencer** out, float a) {
    *out = nullptr;
    if (!std::isfinite(a)) return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, a);
}

// With a = -0.5 the gain is 0.5: a constant input gives 0, one alternating between +1 and -1 keeps
// its size.
Differencer::Differencer(float a) : a_(a), gain_(1.0f - std::fabs(a)) {}

float Differencer::step(float x) {
    const float y = a_ * previousInput_ + gain_ * x;
    previousInput_ = x;
    return y;
}

void Differencer::processBlock(const float* in, float* out, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = step(in[i]);
}
