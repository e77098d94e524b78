/*
 * Checks the correlator on both roads against a direct sum, and by signals whose best lag is known
 * beforehand. Each test makes a correlator, calls correlate, and then reads either the raw result,
 * with lag 0 at index kHalf, or the lag found by peakLag. Pieces are normally kHalf long, half the
 * transform, which leaves room for all lags without wrapping. The remaining tests cover silence,
 * pieces that are too long, search ranges beyond the limits and a refused size.
 */
#include "DspTestObjects.h"
#include "support/TestSignals.h"

#include "engine/dsp/Correlator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const DspRoad kRoads[] = {DspRoad::Generic, DspRoad::Sse};
constexpr int kSize = 2048;
constexpr int kHalf = kSize / 2;

// Uses EXPECT because an ASSERT cannot return from a function that has a result.
DspPtr<Correlator> makeCorrelator(DspRoad road, int size = kSize) {
    Correlator* c = nullptr;
    EXPECT_EQ(createCorrelator(&c, size, road), DSP_OK);
    return DspPtr<Correlator>(c);
}

std::vector<float> piece(int n, uint32_t seed) {
    return musicLike(n + 4000, seed).left; // some music, longer than needed for delayed copies
}

// The reference sums a[n + lag] * b[n] in double and counts places outside the piece as zero, so
// nothing wraps around as it would in a circular correlation.
double directCorrelation(const float* a, const float* b, int length, int lag) {
    double sum = 0.0;
    for (int n = 0; n < length; ++n)
        if (n + lag >= 0 && n + lag < length) sum += double(a[n + lag]) * b[n];
    return sum;
}

TEST(Correlator, ResultIsTheUnscaledCrossCorrelationWithLagZeroInTheMiddle) {
    const std::vector<float> a = piece(kHalf, 1);
    const std::vector<float> b = piece(kHalf, 2);
    for (DspRoad road : kRoads) {
        DspPtr<Correlator> c = makeCorrelator(road);
        c->correlate(a.data(), b.data(), kHalf, kHalf);
        for (int lag : {-700, -3, 0, 1, 250, 1000}) {
            // The factor kSize is there because the result is left unscaled after the transforms.
            // The tolerance below comes to about 105 in the same unscaled units.
            const double expected = kSize * directCorrelation(a.data(), b.data(), kHalf, lag);
            EXPECT_NEAR(c->result()[kHalf + lag], expected, 1e-3 * kSize * kHalf * 0.05) << lag;
        }
    }
}

TEST(Correlator, APieceWithItselfPeaksAtLagZero) {
    const std::vector<float> a = piece(kHalf, 3);
    for (DspRoad road : kRoads) {
        DspPtr<Correlator> c = makeCorrelator(road);
        c->correlate(a.data(), a.data(), kHalf, kHalf);
        // A signal matches itself best without a shift, so the widest range, -1023 to 1023, must
        // still answer 0.
        EXPECT_EQ(c->peakLag(kHalf - 1, 0, kHalf - 1), 0);
    }
}

TEST(Correlator, ADelayedPieceMeetsAtMinusTheDelay) {
    const std::vector<float> source = attack(kHalf + 1000, 0, 4); // broadband noise: one sharp peak
    for (int delay : {1, 37, 300}) {
        // Starting 500 samples in keeps b inside the source for the longest delay, 300, where it
        // begins at sample 200.
        const float* a = source.data() + 500;
        // The sum a[n + lag] * b[n] lines up when n + lag = n - delay, hence the negative lag
        // expected below.
        const float* b = source.data() + 500 - delay; // b[n] = a[n - delay]
        for (DspRoad road : kRoads) {
            DspPtr<Correlator> c = makeCorrelator(road);
            c->correlate(a, b, kHalf, kHalf);
            EXPECT_EQ(c->peakLag(kHalf - 1, 0, kHalf - 1), -delay) << delay;
        }
    }
}

TEST(Correlator, AllZeroGivesLagZero) {
    const std::vector<float> zeros(kHalf, 0.0f);
    for (DspRoad road : kRoads) {
        DspPtr<Correlator> c = makeCorrelator(road);
        c->correlate(zeros.data(), zeros.data(), kHalf, kHalf);
        EXPECT_EQ(c->peakLag(511, 0, 511), 0);
        // The range 30 to 50 does not contain 0, yet silence must still answer 0 and not the edge
        // of the range.
        EXPECT_EQ(c->peakLag(511, 40, 10), 0);
    }
}

TEST(Correlator, PiecesLongerThanHalfAreCutSoNothingWraps) {
    const std::vector<float> a = piece(kSize, 5);
    const std::vector<float> b = piece(kSize, 6);
    for (DspRoad road : kRoads) {
        DspPtr<Correlator> cut = makeCorrelator(road);
        DspPtr<Correlator> whole = makeCorrelator(road);
        cut->correlate(a.data(), b.data(), kHalf, kHalf);
        // Both lengths exceed the arrays, so the cut has to happen before any sample is read.
        // After it the inputs are the same as for the other correlator, which is why the results
        // are compared for exact equality.
        whole->correlate(a.data(), b.data(), kSize + 100, 5 * kSize);
        for (int i = 0; i < kSize; ++i)
            ASSERT_EQ(whole->result()[i], cut->result()[i]) << i;
        whole->correlate(nullptr, b.data(), -5, kHalf); // a null piece is silence
        EXPECT_EQ(whole->peakLag(kHalf - 1, 0, kHalf - 1), 0);
    }
}

// Impulses at chosen places give spikes at chosen lags: a[m] = 1 gives a spike at lag m.
struct PeakCase {
    int maxLag;
    int centre;
    int halfWidth;
    int expected;
};

TEST(Correlator, PeakLagSearchesItsRangeAndMovesItBackInsideTheLimits) {
    std::vector<float> a(kHalf, 0.0f), b(kHalf, 0.0f);
    a[50] = 1.0f;  // strong spike at lag 50
    a[300] = 0.5f; // weaker spike at lag 300
    a[700] = 0.8f; // spike at lag 700
    // A single impulse at 0 makes the result at lag m simply a[m] times the transform size, so the
    // spikes of a can be read off as lags.
    b[0] = 1.0f;
    const PeakCase cases[] = {
        {1023, 0, 1023, 50},  // whole range
        {1023, 300, 40, 300}, // only the weaker spike in range
        {1023, 700, 10, 700}, {511, 0, 511, 50},
        {200, 300, 100, 50}, // sticks out above: moved to lags -1 .. 199
        {200, -300, 100, 0}, // sticks out below: moved to lags -201 .. -1, all nearly 0 (noise)
        {5000, 0, 5000, 50}, // larger than the transform: cut to the result
        {1023, 0, -5, 0},    // empty range
    };
    for (DspRoad road : kRoads) {
        DspPtr<Correlator> c = makeCorrelator(road);
        c->correlate(a.data(), b.data(), kHalf, kHalf);
        for (const PeakCase& pc : cases) {
            const int lag = c->peakLag(pc.maxLag, pc.centre, pc.halfWidth);
            // No spike lies in the range that was moved up from below, so rounding noise decides
            // the winner. Only the range is checked there, and the expected 0 is not compared.
            if (pc.expected == 0 && pc.centre < 0)
                EXPECT_TRUE(lag >= -201 && lag <= -1) << "range " << pc.centre << " gave " << lag;
            else
                EXPECT_EQ(lag, pc.expected) << pc.maxLag << " " << pc.centre << " " << pc.halfWidth;
        }
    }
}

TEST(Correlator, RefusesBadSizes) {
    // A pointer that is not null shows that a refused creation clears it. The size 2000 is not a
    // power of two.
    Correlator* c = reinterpret_cast<Correlator*>(8);
    EXPECT_EQ(createCorrelator(&c, 2000), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(c, nullptr);
}

} // namespace
