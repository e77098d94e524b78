#pragma once
// One real FFT of a fixed power-of-two size on one processor road, unscaled in both directions (forward
// then inverse multiplies the signal by the size). The spectrum is packed in the road's layout:
//   generic: FFTW's half-complex order: re(k) at k for k = 0..N/2, im(k) at N - k;
//   SSE:     re(0), re(N/2), then re(k), im(k) in pairs for k = 1..N/2-1.
// realIndex and imagIndex say where bin k lives. Plans and work buffers are made at creation (under the
// FFT planner lock); forward and inverse allocate nothing and may run on the audio thread. The SpectrumFft
// and the phase vocoder's core use it; one thread at a time.

#include "engine/dsp/DspObject.h"
#include "engine/dsp/DspRoad.h"

class RealFft : public DspObject {
public:
    int size() const { return size_; }
    DspRoad road() const { return road_; }

    // in and out hold size() floats and may be the same array.
    virtual void forward(const float* in, float* out) = 0;
    virtual void inverse(const float* in, float* out) = 0;

    // Index of the real part of bin k (0 <= k <= N/2).
    int realIndex(int k) const;
    // Index of the imaginary part of bin k, or -1 for bins 0 and N/2, which have none.
    int imagIndex(int k) const;

protected:
    RealFft(int size, DspRoad road) : size_(size), road_(road) {}

private:
    int size_;
    DspRoad road_;
};

constexpr int kMinFftSize = 4;
constexpr int kMaxFftSize = 1 << 16;

// A power of two from kMinFftSize to kMaxFftSize.
bool isFftSize(int n);

// DSP_PARAM_OUT_OF_RANGE for a size isFftSize refuses; DSP_NO_MEMORY when buffers or plans cannot be made.
DspResult createRealFft(RealFft** out, int size, DspRoad road);
