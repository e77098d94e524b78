// Generic road: FFTW's half-complex order, re(k) at k, im(k) at n - k.

#include "engine/dsp/SpectrumKernels.h"

void applyWindowGeneric(float* x, const float* window, int n) {
    for (int i = 0; i < n; ++i)
        x[i] *= window[i];
}

void powerSpectrumGeneric(float* x, int n) {
    const int half = n / 2;
    x[0] = x[0] * x[0];
    for (int k = 1; k < half; ++k)
        x[k] = x[k] * x[k] + x[n - k] * x[n - k];
    // Cleared after the loop, which still reads the imaginary parts here: for n = 8, places 4 to
    // 7.
    for (int i = half; i < n; ++i)
        x[i] = 0.0f;
}

void correlationSpectrumGeneric(const float* a, const float* b, float* p, int n) {
    const int half = n / 2;
    p[0] = a[0] * b[0];
    p[half] = a[half] * b[half];
    for (int k = 1; k < half; ++k) {
        // Read before either write, since p may be a or b.
        const float ar = a[k], ai = a[n - k], br = b[k], bi = b[n - k];
        // Negating odd bins shifts the inverse by n / 2: for n = 8, lag 0 lands at index 4.
        const float sign = (k & 1) ? -1.0f : 1.0f;
        p[k] = sign * (ar * br + ai * bi);
        p[n - k] = sign * (ai * br - ar * bi);
    }
}
