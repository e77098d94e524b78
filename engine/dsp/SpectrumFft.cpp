/*
 * Transforms a sample buffer in place through a RealFft, whose road fixes the bin layout. The
 * window weights the signal on the way in only, so forward then inverse gives the windowed signal
 * times the size.
 */
#include "engine/dsp/SpectrumFft.h"

#include "engine/dsp/SpectrumKernels.h"

#include <cmath>
#include <numbers>

DspResult createSpectrumFft(SpectrumFft** out, int size, int windowType, DspRoad road) {
    *out = nullptr;
    if (!isFftSize(size)) return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, size, windowType, road);
}

SpectrumFft::~SpectrumFft() {
    destroyDspObject(fft_);
}

DspResult SpectrumFft::setUp() {
    DspResult result = createRealFft(&fft_, size_, road_);
    if (result != DSP_OK) return result;
    return setWindow(windowType_);
}

DspResult SpectrumFft::setWindow(int type) {
    // Cleared first, so an unknown type or a failed allocation leaves forward unwindowed.
    windowOn_ = false;
    if (type != SpectrumWindowHann && type != SpectrumWindowBlackman) return DSP_OK;
    if (window_.empty() && !window_.allocate(size_)) return DSP_NO_MEMORY;
    const double step = 2.0 * std::numbers::pi / size_;
    float* w = window_.data();
    for (int n = 0; n < size_; ++n) {
        if (type == SpectrumWindowHann) {
            // sin squared of the half angle equals 0.5 - 0.5 cos of the full one: size 4 gives 0,
            // 0.5, 1, 0.5.
            const double s = std::sin(0.5 * step * n);
            w[n] = static_cast<float>(s * s);
        } else {
            w[n] = static_cast<float>(0.42 - 0.5 * std::cos(step * n) + 0.08 * std::cos(2.0 * step * n));
        }
    }
    windowOn_ = true;
    return DSP_OK;
}

void SpectrumFft::forward(float* x) {
    if (windowOn_) applyWindow(x, window_.data(), size_, road());
    fft_->forward(x, x);
}

void SpectrumFft::inverse(float* x) {
    fft_->inverse(x, x);
}

void SpectrumFft::power(float* x) const {
    powerSpectrum(x, size_, road());
}
