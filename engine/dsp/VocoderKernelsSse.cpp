// The SSE road's per-bin passes, four bins at a time, on the packed layout re(0), re(B), then re/im pairs.

#include "engine/dsp/VocoderKernels.h"

#include <cmath>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace {

// Negative zero has the top bit set and no other, so it serves as a mask for the sign of each
// lane.
const __m128 kSignBit = _mm_set1_ps(-0.0f);

__m128 absolute(__m128 v) {
    return _mm_andnot_ps(kSignBit, v);
}

// Each mask lane must be all ones or all zeros, as the SSE comparisons give it. Both alternatives
// are computed beforehand, so a value that is not wanted is dropped rather than skipped.
__m128 select(__m128 mask, __m128 ifTrue, __m128 ifFalse) {
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

// floor for values well inside the int32 range.
__m128 floorPs(__m128 v) {
    // The conversion cuts towards zero, which is one too high for negative fractions. For -1.5 it
    // gives -1, which is greater than -1.5, so the next line takes 1 off and gets -2.
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    return _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, v), _mm_set1_ps(1.0f)));
}

// atan(t) for 0 <= t <= 1: below tan(pi/8) a short odd polynomial serves; above it the argument is
// moved down by pi/4 through atan(t) = pi/4 + atan((t - 1) / (t + 1)).
__m128 arctanUnit(__m128 t) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 high = _mm_cmpgt_ps(t, _mm_set1_ps(0.41421356f));
    // The move keeps the polynomial's argument within about 0.4142 on either side of zero: t = 1
    // moves to 0, and t just above the limit moves to about -0.4142.
    const __m128 moved = _mm_div_ps(_mm_sub_ps(t, one), _mm_add_ps(t, one));
    const __m128 x = select(high, moved, t);
    const __m128 base = _mm_and_ps(high, _mm_set1_ps(static_cast<float>(M_PI / 4)));
    const __m128 z = _mm_mul_ps(x, x);
    // The coefficients are nested in z = x * x, with the alternating signs done by the add and
    // subtract steps. The last step adds x itself, so for small x the result tends to x.
    __m128 p = _mm_set1_ps(8.05374449538e-2f);
    p = _mm_sub_ps(_mm_mul_ps(p, z), _mm_set1_ps(1.38776856032e-1f));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(1.99777106478e-1f));
    p = _mm_sub_ps(_mm_mul_ps(p, z), _mm_set1_ps(3.33329491539e-1f));
    p = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, z), x), x);
    return _mm_add_ps(p, base);
}

// Works on the absolute values first, so that arctanUnit gets a ratio from 0 to 1, then unfolds
// the angle in three steps: the swap of the axes, the left half plane, the sign of y. For y = -1,
// x = -2 the ratio 0.5 gives 0.4636, no swap applies, the left half makes it 2.6779, and the sign
// makes it -2.6779. The mask on the ratio also discards the NaN that 0 / 0 leaves.
__m128 arctan2(__m128 y, __m128 x) {
    const __m128 ax = absolute(x), ay = absolute(y);
    const __m128 larger = _mm_max_ps(ax, ay);
    // Both parts zero: angle 0.
    const __m128 ratio =
        _mm_and_ps(_mm_cmpgt_ps(larger, _mm_setzero_ps()), _mm_div_ps(_mm_min_ps(ax, ay), larger));
    __m128 angle = arctanUnit(ratio);
    angle = select(_mm_cmpgt_ps(ay, ax), _mm_sub_ps(_mm_set1_ps(static_cast<float>(M_PI / 2)), angle), angle);
    angle = select(_mm_cmplt_ps(x, _mm_setzero_ps()),
                   _mm_sub_ps(_mm_set1_ps(static_cast<float>(M_PI)), angle), angle);
    // The sign can simply be merged in because the angle is not negative up to here; this step has
    // to stay last.
    return _mm_or_ps(angle, _mm_and_ps(y, kSignBit));
}

// The same folding as princarg, four lanes at once. The number of turns goes through floorPs, so
// the phase must stay far below int32 range in turns.
__m128 princargPs(__m128 v) {
    const __m128 pi = _mm_set1_ps(static_cast<float>(M_PI));
    const __m128 twoPi = _mm_set1_ps(static_cast<float>(2.0 * M_PI));
    const __m128 d = _mm_add_ps(v, pi);
    const __m128 turns = floorPs(_mm_div_ps(_mm_sub_ps(_mm_setzero_ps(), d), twoPi));
    return _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(twoPi, turns)), pi);
}

} // namespace

void unpackSpectrumSse(const float* packed, float* re, float* im, int n, float scale) {
    const int bins = n / 2;
    const __m128 s = _mm_set1_ps(scale);
    // Each round reads eight packed floats and writes four bins to both arrays, so B has to be a
    // multiple of four or the last round would run past the bins. The loads and stores accept
    // unaligned arrays.
    for (int k = 0; k < bins; k += 4) {
        const __m128 a = _mm_loadu_ps(packed + 2 * k);
        const __m128 b = _mm_loadu_ps(packed + 2 * k + 4);
        // With a = r0 i0 r1 i1 and b = r2 i2 r3 i3, the even places give r0 to r3 here and the odd
        // places give i0 to i3 below.
        _mm_storeu_ps(re + k, _mm_mul_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), s));
        _mm_storeu_ps(im + k, _mm_mul_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), s));
    }
    // Place 1 holds the real Nyquist bin, not an imaginary part of bin 0.
    re[bins] = packed[1] * scale;
    // Has to follow the loop, whose first round put the scaled Nyquist value here.
    im[0] = 0.0f;
    im[bins] = 0.0f;
}

void packSpectrumSse(const float* re, const float* im, float* packed, int n) {
    const int bins = n / 2;
    for (int k = 0; k < bins; k += 4) {
        const __m128 r = _mm_loadu_ps(re + k);
        const __m128 i = _mm_loadu_ps(im + k);
        // Interleaving the low halves gives r0 i0 r1 i1, and the high halves give r2 i2 r3 i3.
        _mm_storeu_ps(packed + 2 * k, _mm_unpacklo_ps(r, i));
        _mm_storeu_ps(packed + 2 * k + 4, _mm_unpackhi_ps(r, i));
    }
    // Has to follow the loop, which wrote im[0] to this place. That is why the contents of im[0]
    // do not matter.
    packed[1] = re[bins];
}

void binPhasesSse(const float* re, const float* im, float* phase, int bins) {
    for (int k = 0; k < bins; k += 4)
        _mm_storeu_ps(phase + k, arctan2(_mm_loadu_ps(im + k), _mm_loadu_ps(re + k)));
}

void binFrequenciesSse(const float* phase, const float* previous, const float* advance, float* frequency,
                       int bins) {
    for (int k = 0; k < bins; k += 4) {
        const __m128 adv = _mm_loadu_ps(advance + k);
        const __m128 step = _mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(phase + k), _mm_loadu_ps(previous + k)), adv);
        _mm_storeu_ps(frequency + k, _mm_add_ps(adv, princargPs(step)));
    }
}

void binMagnitudesSse(const float* re, const float* im, float* magnitude, int bins) {
    for (int k = 0; k < bins; k += 4) {
        const __m128 r = _mm_loadu_ps(re + k), i = _mm_loadu_ps(im + k);
        _mm_storeu_ps(magnitude + k, _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(r, r), _mm_mul_ps(i, i))));
    }
}

void rotateBinsSse(float* re, float* im, const float* cosine, const float* sine, int bins) {
    for (int k = 0; k < bins; k += 4) {
        // All four inputs are loaded before either store, so turning the bins in place does not
        // mix old and new parts.
        const __m128 r = _mm_loadu_ps(re + k), i = _mm_loadu_ps(im + k);
        const __m128 c = _mm_loadu_ps(cosine + k), s = _mm_loadu_ps(sine + k);
        _mm_storeu_ps(re + k, _mm_sub_ps(_mm_mul_ps(r, c), _mm_mul_ps(i, s)));
        _mm_storeu_ps(im + k, _mm_add_ps(_mm_mul_ps(i, c), _mm_mul_ps(r, s)));
    }
}
