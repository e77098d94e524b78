/*
 * Checks the real transform and the spectrum object built for windows and power, on both roads,
 * against a slow reference transform and known closed values. The roads store their spectra in
 * different orders, so the tests find a bin through the object's own index methods rather than by
 * fixed places. Transforms are unscaled in both directions, which is why results are divided by
 * the size or compared with tolerances that grow with it. Test signals come from a seeded
 * generator, so each run sees the same samples.
 */
#include "DspTestObjects.h"
#include "support/TestSignals.h"

#include "engine/dsp/RealFft.h"
#include "engine/dsp/SpectrumFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

const DspRoad kRoads[] = {DspRoad::Generic, DspRoad::Sse};

// The unsigned seed wraps by design. Its upper 24 bits divided by 2^23 give 0 up to just below 2,
// so the samples lie in [-1, 1), and a float holds 24 bits exactly.
std::vector<float> noise(int n, uint32_t seed) {
    std::vector<float> x(static_cast<size_t>(n));
    for (float& v : x) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return x;
}

// Computes each bin straight from the definition, in double and without scaling. The cost grows
// with the square of n, so it suits only short signals.
std::vector<std::complex<double>> referenceDft(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<std::complex<double>> bins(static_cast<size_t>(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
        for (int t = 0; t < n; ++t)
            bins[static_cast<size_t>(k)] +=
                double(x[static_cast<size_t>(t)]) * std::polar(1.0, -2.0 * std::numbers::pi * k * t / n);
    return bins;
}

// A negative imaginary index marks a bin with no stored imaginary part, which is read as 0. This
// lets both layouts be compared in the same form.
std::complex<double> bin(const RealFft& fft, const std::vector<float>& spectrum, int k) {
    const int im = fft.imagIndex(k);
    return {spectrum[static_cast<size_t>(fft.realIndex(k))],
            im < 0 ? 0.0 : spectrum[static_cast<size_t>(im)]};
}

DspPtr<RealFft> makeFft(int n, DspRoad road) {
    RealFft* fft = nullptr;
    EXPECT_EQ(createRealFft(&fft, n, road), DSP_OK);
    return DspPtr<RealFft>(fft);
}

TEST(RealFft, BothRoadsMatchAReferenceDftUnscaled) {
    for (int n : {4, 16, 256, 2048}) {
        const std::vector<float> x = noise(n, static_cast<uint32_t>(n));
        const auto expected = referenceDft(x);
        for (DspRoad road : kRoads) {
            DspPtr<RealFft> fft = makeFft(n, road);
            std::vector<float> spectrum(static_cast<size_t>(n));
            fft->forward(x.data(), spectrum.data());
            for (int k = 0; k <= n / 2; ++k) {
                const auto got = bin(*fft, spectrum, k);
                // The error allowed grows with the size because the bins are unscaled sums of n
                // samples: 0.0004 for n = 4 and about 0.2 for n = 2048.
                EXPECT_NEAR(got.real(), expected[static_cast<size_t>(k)].real(), 1e-4 * n)
                    << n << " bin " << k;
                EXPECT_NEAR(got.imag(), expected[static_cast<size_t>(k)].imag(), 1e-4 * n)
                    << n << " bin " << k;
            }
        }
    }
}

TEST(RealFft, InverseOfForwardGivesTheSignalTimesTheSizeInPlace) {
    const int n = 4096;
    const std::vector<float> x = noise(n, 7);
    for (DspRoad road : kRoads) {
        DspPtr<RealFft> fft = makeFft(n, road);
        std::vector<float> y = x;
        // Input and output are the same buffer in both calls, so this also covers working in
        // place; x stays untouched for the comparison.
        fft->forward(y.data(), y.data());
        fft->inverse(y.data(), y.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(y[static_cast<size_t>(i)] / n, x[static_cast<size_t>(i)], 1e-5) << i;
    }
}

TEST(RealFft, TheTwoRoadsGiveTheSameSpectra) {
    const int n = 2048;
    const StereoSignal music = musicLike(n, 3);
    DspPtr<RealFft> generic = makeFft(n, DspRoad::Generic);
    DspPtr<RealFft> sse = makeFft(n, DspRoad::Sse);
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    generic->forward(music.left.data(), a.data());
    sse->forward(music.left.data(), b.data());
    // The roads are compared relative to the largest bin, since rounding errors follow the overall
    // level and a weak bin could differ by a large share of itself.
    double peak = 0.0;
    for (int k = 0; k <= n / 2; ++k)
        peak = std::max(peak, std::abs(bin(*generic, a, k)));
    for (int k = 0; k <= n / 2; ++k)
        EXPECT_LT(std::abs(bin(*generic, a, k) - bin(*sse, b, k)), 1e-5 * peak) << k;
}

TEST(RealFft, RefusesSizesThatAreNoPowerOfTwo) {
    // The values 1, 2 and 1 << 17 are powers of two and are refused all the same, so the list
    // covers the size limits as well as the other sizes.
    for (int n : {-8, 0, 1, 2, 3, 1000, 1 << 17}) {
        for (DspRoad road : kRoads) {
            RealFft* fft = reinterpret_cast<RealFft*>(8);
            EXPECT_EQ(createRealFft(&fft, n, road), DSP_PARAM_OUT_OF_RANGE) << n;
            EXPECT_EQ(fft, nullptr);
        }
    }
}

DspPtr<SpectrumFft> makeSpectrum(int n, int window, DspRoad road) {
    SpectrumFft* s = nullptr;
    EXPECT_EQ(createSpectrumFft(&s, n, window, road), DSP_OK);
    return DspPtr<SpectrumFft>(s);
}

TEST(SpectrumFft, PowerIsTheSameOnBothRoadsAndZeroElsewhere) {
    const int n = 1024;
    const std::vector<float> x = noise(n, 11);
    std::vector<float> power[2];
    DspPtr<SpectrumFft> spectra[2];
    for (int r = 0; r < 2; ++r) {
        // The object is kept beside its power array because powerIndex belongs to the layout of
        // its own road.
        spectra[r] = makeSpectrum(n, SpectrumWindowNone, kRoads[r]);
        power[r] = x;
        spectra[r]->forward(power[r].data());
        spectra[r]->power(power[r].data());
    }
    const auto expected = referenceDft(x);
    for (int k = 0; k < n / 2; ++k) {
        // Power is the squared magnitude of the unscaled bin. The tolerance below is relative,
        // with a small fixed part for bins close to 0.
        const double want = std::norm(expected[static_cast<size_t>(k)]);
        for (int r = 0; r < 2; ++r)
            EXPECT_NEAR(power[r][static_cast<size_t>(spectra[r]->powerIndex(k))], want, 1e-4 * want + 1e-2)
                << k;
    }
    // Every place that holds no bin power is 0, the Nyquist place included.
    for (int r = 0; r < 2; ++r) {
        // Marks the places that hold the n / 2 bins from 0 upwards; whatever is left unmarked must
        // have been cleared by power.
        std::vector<bool> used(static_cast<size_t>(n), false);
        for (int k = 0; k < n / 2; ++k)
            used[static_cast<size_t>(spectra[r]->powerIndex(k))] = true;
        for (int i = 0; i < n; ++i)
            if (!used[static_cast<size_t>(i)]) {
                EXPECT_EQ(power[r][static_cast<size_t>(i)], 0.0f) << "road " << r << " index " << i;
            }
    }
}

struct WindowCase {
    int type;
    bool windowed;
    double dcPerFrame; // the window's mean: the DC of a windowed constant 1, divided by N
};

TEST(SpectrumFft, WindowTypesShapeTheSignal) {
    // Types 3 and -1 stand for values outside the known windows and must behave like no window
    // instead of failing.
    const WindowCase cases[] = {
        {0, false, 1.0}, {1, true, 0.5}, {2, true, 0.42}, {3, false, 1.0}, {-1, false, 1.0}};
    const int n = 512;
    for (const WindowCase& c : cases) {
        for (DspRoad road : kRoads) {
            DspPtr<SpectrumFft> s = makeSpectrum(n, c.type, road);
            EXPECT_EQ(s->hasWindow(), c.windowed) << c.type;
            std::vector<float> one(static_cast<size_t>(n), 1.0f);
            s->forward(one.data());
            // Place 0 holds the DC bin on both roads, which is the sum of the windowed samples.
            // With 512 ones and a mean of 0.5 it is 256, and dividing by n gives 0.5 again.
            EXPECT_NEAR(one[0] / n, c.dcPerFrame, 1e-5) << c.type;
        }
    }
}

TEST(SpectrumFft, HannWindowIsPeriodic) {
    // A windowed impulse at n shows the window's value there in the DC bin.
    const int n = 64;
    for (DspRoad road : kRoads) {
        DspPtr<SpectrumFft> s = makeSpectrum(n, SpectrumWindowHann, road);
        // The places are quarters of the window, where a periodic one has the values 0, 0.5, 1 and
        // 0.5.
        for (int at : {0, 16, 32, 48}) {
            std::vector<float> impulse(static_cast<size_t>(n), 0.0f);
            impulse[static_cast<size_t>(at)] = 1.0f;
            s->forward(impulse.data());
            // Dividing by n rather than n - 1 is what makes the window periodic: the middle, 32 of
            // 64, gives exactly 1, where a symmetric window would give about 0.9994 and fail the
            // tolerance.
            const double expected = std::pow(std::sin(std::numbers::pi * at / n), 2.0);
            EXPECT_NEAR(impulse[0], expected, 1e-6) << at;
        }
    }
}

TEST(SpectrumFft, InverseTakesNoWindow) {
    const int n = 256;
    const std::vector<float> x = noise(n, 5);
    for (DspRoad road : kRoads) {
        DspPtr<SpectrumFft> plain = makeSpectrum(n, SpectrumWindowNone, road);
        // The forward transform is made by the object without a window, so any shaping in the
        // output could come only from the inverse of this one.
        DspPtr<SpectrumFft> windowed = makeSpectrum(n, SpectrumWindowBlackman, road);
        std::vector<float> spectrum = x;
        plain->forward(spectrum.data());
        windowed->inverse(spectrum.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(spectrum[static_cast<size_t>(i)] / n, x[static_cast<size_t>(i)], 1e-5);
    }
}

TEST(SpectrumFft, RefusesBadSizesWithoutAnObject) {
    // Starts from a pointer that is not null, so the test can tell that the refused call has set
    // it to null.
    SpectrumFft* s = reinterpret_cast<SpectrumFft*>(8);
    EXPECT_EQ(createSpectrumFft(&s, 100, SpectrumWindowHann), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(s, nullptr);
}

} // namespace
