// The generic road's per-bin passes (FFTW half-complex layout, exact arctangent) and the road dispatch.

#include "engine/dsp/VocoderKernels.h"

#include <cmath>

namespace {
constexpr float kPi = static_cast<float>(M_PI);
constexpr float kTwoPi = static_cast<float>(2.0 * M_PI);
} // namespace

// Adds the floor of -d / (2 pi) turns, which is rounding d / (2 pi) up and taking that many turns
// off, so the upper end pi is kept and -pi becomes pi. For v = 4, d is 7.1416, the floor is -2,
// and 7.1416 - 12.5664 + 3.1416 gives -2.2832, which is 4 - 2 pi.
float princarg(float v) {
    const float d = v + kPi;
    return d + kTwoPi * std::floor(-d / kTwoPi) + kPi;
}

void unpackSpectrum(const float* packed, float* re, float* im, int n, float scale, DspRoad road) {
    if (road == DspRoad::Sse) return unpackSpectrumSse(packed, re, im, n, scale);
    const int bins = n / 2;
    for (int k = 0; k <= bins; ++k)
        re[k] = packed[k] * scale;
    // The layout stores no imaginary part for bins 0 and B. With k = 0 the index n - k would lie
    // past the end, and with k = B it would hit the real part of bin B, so both are set by hand.
    im[0] = 0.0f;
    for (int k = 1; k < bins; ++k)
        im[k] = packed[n - k] * scale;
    im[bins] = 0.0f;
}

void packSpectrum(const float* re, const float* im, float* packed, int n, DspRoad road) {
    if (road == DspRoad::Sse) return packSpectrumSse(re, im, packed, n);
    const int bins = n / 2;
    for (int k = 0; k <= bins; ++k)
        packed[k] = re[k];
    // Imaginary parts run backwards from the end: with n = 8, bins 1, 2 and 3 go to places 7, 6
    // and 5, just above the real parts in 0 to 4.
    for (int k = 1; k < bins; ++k)
        packed[n - k] = im[k];
}

void binPhases(const float* re, const float* im, float* phase, int bins, DspRoad road) {
    if (road == DspRoad::Sse) return binPhasesSse(re, im, phase, bins);
    for (int k = 0; k < bins; ++k)
        phase[k] = std::atan2(im[k], re[k]);
}

void binFrequencies(const float* phase, const float* previous, const float* advance, float* frequency,
                    int bins, DspRoad road) {
    if (road == DspRoad::Sse) return binFrequenciesSse(phase, previous, advance, frequency, bins);
    // Only the deviation from the expected advance is folded, since the advance itself may exceed
    // a turn. With advance 6 and a phase step of -0.2, the deviation -6.2 folds to 0.083 and the
    // frequency is 6.083.
    for (int k = 0; k < bins; ++k)
        frequency[k] = advance[k] + princarg(phase[k] - previous[k] - advance[k]);
}

void binMagnitudes(const float* re, const float* im, float* magnitude, int bins, DspRoad road) {
    if (road == DspRoad::Sse) return binMagnitudesSse(re, im, magnitude, bins);
    for (int k = 0; k < bins; ++k)
        magnitude[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
}

void rotateBins(float* re, float* im, const float* cosine, const float* sine, int bins, DspRoad road) {
    if (road == DspRoad::Sse) return rotateBinsSse(re, im, cosine, sine, bins);
    for (int k = 0; k < bins; ++k) {
        // Both old parts are kept first, because the second product still needs the real part that
        // the first store overwrites.
        const float r = re[k], i = im[k];
        re[k] = r * cosine[k] - i * sine[k];
        im[k] = i * cosine[k] + r * sine[k];
    }
}
