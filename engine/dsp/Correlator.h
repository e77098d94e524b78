#pragma once
// Cross-correlation of two signal pieces through the FFT, with a search for the lag of the largest value.
// result()[half() + m] holds size() times the sum over n of a[n + m] x b[n]; nothing is normalised.
// Buffers are made at creation; correlate and peakLag allocate nothing. One thread at a time.

#include "engine/dsp/DspObject.h"
#include "engine/dsp/DspRoad.h"
#include "engine/dsp/FloatBuffer.h"

class SpectrumFft;

class Correlator final : public DspObject {
public:
    ~Correlator() override;

    // Each piece is cut to size() / 2 frames so that the correlation cannot wrap around.
    void correlate(const float* a, const float* b, int lengthA, int lengthB);

    // The lag with the largest correlation around centre (half width either side), the range being
    // moved back inside +-maxLag when it sticks out; the first of equal values wins. 0 when the range is
    // empty or its largest value is exactly 0.
    int peakLag(int maxLag, int centre, int halfWidth) const;

    const float* result() const { return result_.data(); }
    int size() const { return size_; }
    int half() const { return size_ / 2; }

private:
    template <class T, class... Args> friend DspResult makeDspObject(T**, Args&&...);
    Correlator(int size, DspRoad road) : size_(size), road_(road) {}
    DspResult setUp();
    void loadPiece(FloatBuffer& buffer, const float* piece, int length);

    int size_;
    DspRoad road_;
    SpectrumFft* spectrum_ = nullptr;
    FloatBuffer a_;
    FloatBuffer b_;
    FloatBuffer result_;
};

// DSP_PARAM_OUT_OF_RANGE unless isFftSize(size); DSP_NO_MEMORY when buffers or the transform cannot be made.
DspResult createCorrelator(Correlator** out, int size, DspRoad road = defaultDspRoad());
