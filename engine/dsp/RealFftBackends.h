#pragma once
// The two real FFT back-ends behind createRealFft. The FFTW 2 and FFTW 3 headers cannot share a
// translation unit, so each back-end lives in a file of its own.

#include "engine/dsp/RealFft.h"

DspResult createGenericRealFft(RealFft** out, int size);
DspResult createSseRealFft(RealFft** out, int size);
