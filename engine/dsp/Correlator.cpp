/*
 * Correlates two signal pieces by multiplying their spectra instead of summing products for each
 * lag. Creation makes three buffers and the transform; correlate fills two of them, transforms
 * both in place, combines them into the third and transforms that back. peakLag only reads this
 * third buffer, so it speaks for the latest correlate call.
 */
#include "engine/dsp/Correlator.h"

#include "engine/dsp/RealFft.h"
#include "engine/dsp/SpectrumFft.h"
#include "engine/dsp/SpectrumKernels.h"

#include <algorithm>
#include <cstring>

DspResult createCorrelator(Correlator** out, int size, DspRoad road) {
    *out = nullptr;
    if (!isFftSize(size)) return DSP_PARAM_OUT_OF_RANGE;
    return makeDspObject(out, size, road);
}

Correlator::~Correlator() {
    // Null is accepted, so an object whose setUp stopped at the buffers can be deleted too.
    destroyDspObject(spectrum_);
}

DspResult Correlator::setUp() {
    if (!a_.allocate(size_) || !b_.allocate(size_) || !result_.allocate(size_)) return DSP_NO_MEMORY;
    return createSpectrumFft(&spectrum_, size_, SpectrumWindowNone, road_);
}

void Correlator::loadPiece(FloatBuffer& buffer, const float* piece, int length) {
    length = piece ? std::clamp(length, 0, half()) : 0;
    float* x = buffer.data();
    if (length > 0) std::memcpy(x, piece, sizeof(float) * static_cast<size_t>(length));
    // The tail must be cleared on each load, because the buffer still holds the spectrum of the
    // previous call.
    std::memset(x + length, 0, sizeof(float) * static_cast<size_t>(size_ - length));
}

void Correlator::correlate(const float* a, const float* b, int lengthA, int lengthB) {
    loadPiece(a_, a, lengthA);
    loadPiece(b_, b, lengthB);
    spectrum_->forward(a_.data());
    spectrum_->forward(b_.data());
    correlationSpectrum(a_.data(), b_.data(), result_.data(), size_, road_);
    spectrum_->inverse(result_.data());
}

int Correlator::peakLag(int maxLag, int centre, int halfWidth) const {
    const int h = half();
    int64_t first = int64_t{h} + centre - halfWidth;
    int64_t last = int64_t{h} + centre + halfWidth;
    if (first < int64_t{h} - maxLag) {
        first = int64_t{h} - maxLag - 1;
        last = first + 2 * int64_t{halfWidth};
    } else if (last > int64_t{h} + maxLag) {
        last = int64_t{h} + maxLag - 1;
        first = last - 2 * int64_t{halfWidth};
    }
    // The moved range may still stick out of the result when maxLag is larger than the transform.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, size_ - 1);
    if (first > last) return 0;
    const float* r = result_.data();
    int64_t best = first;
    for (int64_t i = first + 1; i <= last; ++i)
        if (r[i] > r[best]) best = i;
    // Ties keep the first index, so without this test an all-zero result would answer the left
    // edge of the range instead of lag 0.
    if (r[best] == 0.0f) return 0;
    return static_cast<int>(best - h);
}
