/*
 * Sends each spectrum operation to its variant for the given road; the road must be the one whose
 * layout the data is in, as nothing here converts between them.
 */
#include "engine/dsp/SpectrumKernels.h"

void applyWindow(float* x, const float* window, int n, DspRoad road) {
    if (road == DspRoad::Sse)
        applyWindowSse(x, window, n);
    else
        applyWindowGeneric(x, window, n);
}

void powerSpectrum(float* x, int n, DspRoad road) {
    if (road == DspRoad::Sse)
        powerSpectrumSse(x, n);
    else
        powerSpectrumGeneric(x, n);
}

void correlationSpectrum(const float* a, const float* b, float* p, int n, DspRoad road) {
    if (road == DspRoad::Sse)
        correlationSpectrumSse(a, b, p, n);
    else
        correlationSpectrumGeneric(a, b, p, n);
}
