#pragma once
// A two-tap high-pass filter: y = a x previous input + (1 - |a|) x x. Its state runs on across blocks and
// is never reset. Allocation-free; one thread at a time.

#include "engine/dsp/DspObject.h"

class Differencer final : public DspObject {
public:
    float step(float x);
    // in and out may be the same array.
    void processBlock(const float* in, float* out, int n);

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    explicit Differencer(float a);
    DspResult setUp() { return DSP_OK; }

    float a_;
    float gain_;
    float previousInput_ = 0.0f;
};

// DSP_PARAM_OUT_OF_RANGE for a coefficient that is not a finite number.
DspResult createDifferencer(Differencer** out, float a);
