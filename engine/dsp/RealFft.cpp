/*
 * Picks the FFT for a road and maps bin numbers to slots in its packed spectrum.
 */
#include "engine/dsp/RealFft.h"

#include "engine/dsp/RealFftBackends.h"

bool isFftSize(int n) {
    return n >= kMinFftSize && n <= kMaxFftSize && (n & (n - 1)) == 0;
}

int RealFft::realIndex(int k) const {
    if (road_ == DspRoad::Generic) return k;
    // Slot 1 is free because bin 0 has no imaginary part: at size 8, bin 4 goes there.
    if (k == size_ / 2) return 1;
    return 2 * k;
}

int RealFft::imagIndex(int k) const {
    if (k <= 0 || k >= size_ / 2) return -1;
    return road_ == DspRoad::Generic ? size_ - k : 2 * k + 1;
}

DspResult createRealFft(RealFft** out, int size, DspRoad road) {
    *out = nullptr;
    if (!isFftSize(size)) return DSP_PARAM_OUT_OF_RANGE;
    return road == DspRoad::Sse ? createSseRealFft(out, size) : createGenericRealFft(out, size);
}
