#pragma once
// The phase vocoder's per-bin passes, one variant per processor road. The spectrum is unpacked from the
// road's packed layout (RealFft.h) into separate real and imaginary arrays of B + 1 bins, worked on, and
// packed back. The passes cover bins 0 to B - 1 (a multiple of four); the core sets bins 0 and B itself.
// The SSE variants take four bins at a time and use an arctangent accurate to about 1e-7 rad.

#include "engine/dsp/DspRoad.h"

// Folds a phase into (-pi, pi].
float princarg(float v);

// re[k], im[k] = bin k x scale for k = 0..B, with B = n / 2; im[0] = im[B] = 0.
void unpackSpectrum(const float* packed, float* re, float* im, int n, float scale, DspRoad road);
// The inverse of unpackSpectrum without the scale; im[0] and im[B] are not used.
void packSpectrum(const float* re, const float* im, float* packed, int n, DspRoad road);

// phase[k] = atan2(im[k], re[k]).
void binPhases(const float* re, const float* im, float* phase, int bins, DspRoad road);
// frequency[k] = advance[k] + princarg(phase[k] - previous[k] - advance[k]).
void binFrequencies(const float* phase, const float* previous, const float* advance, float* frequency,
                    int bins, DspRoad road);
// magnitude[k] = sqrt(re^2 + im^2).
void binMagnitudes(const float* re, const float* im, float* magnitude, int bins, DspRoad road);
// Turns bin k by the angle whose cosine and sine are given; in place.
void rotateBins(float* re, float* im, const float* cosine, const float* sine, int bins, DspRoad road);

void unpackSpectrumSse(const float* packed, float* re, float* im, int n, float scale);
void packSpectrumSse(const float* re, const float* im, float* packed, int n);
void binPhasesSse(const float* re, const float* im, float* phase, int bins);
void binFrequenciesSse(const float* phase, const float* previous, const float* advance, float* frequency,
                       int bins);
void binMagnitudesSse(const float* re, const float* im, float* magnitude, int bins);
void rotateBinsSse(float* re, float* im, const float* cosine, const float* sine, int bins);
