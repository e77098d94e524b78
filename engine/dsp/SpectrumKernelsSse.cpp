// SSE road: packed order re(0), re(N/2), then re/im pairs; four floats (two bins) per step. Bins 0 and
// N/2 share the first step and are put right after it.

#include "engine/dsp/SpectrumKernels.h"

#include <emmintrin.h>

void applyWindowSse(float* x, const float* window, int n) {
    for (int i = 0; i < n; i += 4)
        _mm_storeu_ps(x + i, _mm_mul_ps(_mm_loadu_ps(x + i), _mm_loadu_ps(window + i)));
}

void powerSpectrumSse(float* x, int n) {
    const float dc = x[0] * x[0];
    const __m128 evenLanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, -1));
    for (int i = 0; i < n; i += 4) {
        __m128 squares = _mm_loadu_ps(x + i);
        squares = _mm_mul_ps(squares, squares);
        __m128 swapped = _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 3, 0, 1));
        _mm_storeu_ps(x + i, _mm_and_ps(_mm_add_ps(squares, swapped), evenLanes));
    }
    x[0] = dc;
    x[1] = 0.0f;
}

void correlationSpectrumSse(const float* a, const float* b, float* p, int n) {
    const float dc = a[0] * b[0];
    const float nyquist = a[1] * b[1];
    // Bins 2j (even, kept) and 2j + 1 (odd, negated) share one step.
    const __m128 sign = _mm_set_ps(-1.0f, -1.0f, 1.0f, 1.0f);
    const __m128 evenLanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, -1));
    for (int i = 0; i < n; i += 4) {
        const __m128 va = _mm_loadu_ps(a + i);
        const __m128 vb = _mm_loadu_ps(b + i);
        const __m128 straight = _mm_mul_ps(va, vb); // ar br, ai bi
        const __m128 crossed =
            _mm_mul_ps(va, _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 3, 0, 1))); // ar bi, ai br
        // re = ar br + ai bi, im = ai br - ar bi, for both bins
        const __m128 re = _mm_add_ps(straight, _mm_shuffle_ps(straight, straight, _MM_SHUFFLE(2, 3, 0, 1)));
        const __m128 im = _mm_sub_ps(crossed, _mm_shuffle_ps(crossed, crossed, _MM_SHUFFLE(2, 3, 0, 1)));
        // re holds its value in the even lanes, im in the odd lanes
        const __m128 packed = _mm_or_ps(_mm_and_ps(re, evenLanes), _mm_andnot_ps(evenLanes, im));
        _mm_storeu_ps(p + i, _mm_mul_ps(packed, sign));
    }
    p[0] = dc;
    p[1] = nyquist;
}
