#include "ab/src/CubicInterpolator.h"

void cubicInterpolate(const float* source, float* destination, int outputCount, int inputCount, double step,
                      float* state) {
    if (inputCount <= 0) return;
    float h0 = state[1], h1 = state[2], h2 = state[3], h3 = state[4], h4 = source[0];
    double position = 0.0;
    float t = 0.0f;
    int previous = 0;
    for (int n = 0; n < outputCount; ++n) {
        position += step;
        const int i = static_cast<int>(position);
        const float c0 = h1;
        const float c1 = 0.5f * (h2 - h0);
        const float c2 = h0 - 2.5f * h1 + 2.0f * h2 - 0.5f * h3;
        const float c3 = 0.5f * (h3 - h0) + 1.5f * (h1 - h2);
        destination[n] = ((c3 * t + c2) * t + c1) * t + c0;
        t = static_cast<float>(position - i);
        if (i != previous) {
            // The sample at the block's end is the next block's first: the next call takes it, so that every
            // input sample enters the history once.
            if (i < inputCount) {
                h0 = h1;
                h1 = h2;
                h2 = h3;
                h3 = h4;
                h4 = source[i];
            }
            previous = i;
        }
    }
    state[0] = h0;
    state[1] = h1;
    state[2] = h2;
    state[3] = h3;
    state[4] = h4;
    state[5] = t;
}
