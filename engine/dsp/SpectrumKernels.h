#pragma once
// The inner loops of the FFT objects, one variant per processor road (each works in its road's spectrum
// layout, see RealFft.h). The SSE variants take four floats at a time; sizes are powers of two >= 4.

#include "engine/dsp/DspRoad.h"

// x[i] *= window[i] for n values.
void applyWindow(float* x, const float* window, int n, DspRoad road);

// Replaces a spectrum by the power of each bin: generic road at index k, SSE road at index 2k; every
// other place, the Nyquist place included, becomes 0.
void powerSpectrum(float* x, int n, DspRoad road);

// p = a x conj(b) bin by bin, with bin k negated for odd k, so that the inverse transform puts lag 0 in
// the middle. p may be a or b.
void correlationSpectrum(const float* a, const float* b, float* p, int n, DspRoad road);

void applyWindowGeneric(float* x, const float* window, int n);
void powerSpectrumGeneric(float* x, int n);
void correlationSpectrumGeneric(const float* a, const float* b, float* p, int n);

void applyWindowSse(float* x, const float* window, int n);
void powerSpectrumSse(float* x, int n);
void correlationSpectrumSse(const float* a, const float* b, float* p, int n);
