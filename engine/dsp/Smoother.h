#pragma once
// A one-pole low-pass filter: y = -c x previous output + (1 + c) x x. Its state runs on across blocks and
// is never reset. Allocation-free; one thread at a time.

#include "engine/dsp/DspObject.h"

class Smoother final : public DspObject {
public:
    float step(float x);
    // in and out may be the same array.
    void processBlock(const float* in, float* out, int n);

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    explicit Smoother(float c) : feedback_(-c), gain_(1.0f + c) {}
    DspResult setUp() { return DSP_OK; }

    float feedback_;
    float gain_;
    float previousOutput_ = 0.0f;
};

// DSP_PARAM_OUT_OF_RANGE for a coefficient that is not a finite number.
DspResult createSmoother(Smoother** out, float c);
