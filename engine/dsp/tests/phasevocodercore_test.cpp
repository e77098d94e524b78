// The vocoder's spectral core and its per-frame decisions: tables, parameter updates, the per-bin passes
// of both roads, and the peak picking, bin map and transient test on small hand-made spectra.

#include "DspTestObjects.h"
#include "support/TestSignals.h"

#include "engine/dsp/RealFft.h"
#include "engine/dsp/VocoderCore.h"
#include "engine/dsp/VocoderKernels.h"
#include "engine/dsp/VocoderPeaks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Checks the spectral core and the free functions under it, from whole chunks down to single
// decisions. Core tests build a VocoderCore through makeCore, whose handle frees it on scope exit.
// They push 2048-frame chunks through runChunks, then read the core's tables and decisions
// directly. The core carries state from chunk to chunk, so a test needing a clean start resets it
// or makes a new one. The remaining tests need no core: they call the spectrum, phase and peak
// functions on arrays small enough to work out by hand.
struct CoreDeleter {
    void operator()(VocoderCore* core) const { freeVocoderCore(core); }
};
using CorePtr = std::unique_ptr<VocoderCore, CoreDeleter>;

// Derives the remaining arguments from the two hops so that they agree: hops 1024 and 1536 give
// 2048 / 1024 * 1536 = 3072 output frames a chunk and 150 percent. The integer division comes
// first, so ha must divide 2048 or the output size is cut short.
CorePtr makeCore(int ha, int hs, int channels = 2, DspRoad road = defaultDspRoad()) {
    VocoderCore* core = nullptr;
    EXPECT_EQ(createVocoderCore(&core, 2048, 2048 / ha * hs, ha, hs, 2, 100.0f * hs / ha, channels, road),
              DSP_OK);
    return CorePtr(core);
}

// Runs chunks of the two signals (2048 frames each) and returns both outputs.
void runChunks(VocoderCore* core, const std::vector<float>& a, const std::vector<float>& b, int chunks,
               std::vector<float>& outA, std::vector<float>& outB) {
    // Read once for all chunks, because the output offsets depend on it; the ratio must not change
    // during a run. Both inputs must hold at least chunks * 2048 frames.
    const int perChunk = core->outputPerChunk;
    outA.assign(static_cast<size_t>(perChunk * chunks), 0.0f);
    outB.assign(outA.size(), 0.0f);
    for (int c = 0; c < chunks; ++c) {
        const float* in[2] = {a.data() + c * 2048, b.data() + c * 2048};
        float* out[2] = {outA.data() + c * perChunk, outB.data() + c * perChunk};
        // A failed assertion leaves only this helper. The caller goes on with outputs that are
        // already full size and zero from the failed chunk onwards.
        ASSERT_EQ(runVocoderCore(core, in, out), DSP_OK);
    }
}

// Takes a snapshot by value, since the core's buffers can change in place and a pointer would
// compare the new content with itself.
std::vector<float> copyOf(const FloatBuffer& b) {
    return std::vector<float>(b.data(), b.data() + b.size());
}

TEST(VocoderCoreTables, WindowAndOverlapStayInTheirBounds) {
    auto core = makeCore(1024, 1024);
    const float* w = core->windowTable.data();
    EXPECT_NEAR(w[0], 0.01f, 1e-6f); // the 0.4201 keeps the edge above zero
    EXPECT_NEAR(w[1024], std::sqrt(1.0001f), 1e-6f);
    // The mirror of bin i is 2048 - i around the centre at 1024. The loop starts at 1 because w[0]
    // would pair with index 2048, past the last frame of a 2048-frame window.
    for (int i = 1; i < 1024; ++i)
        EXPECT_FLOAT_EQ(w[i], w[2048 - i]);
    for (int i = 0; i < 1024; ++i) {
        // The table stores the reciprocal of the window overlap, so it is inverted before being
        // held to the bounds.
        const float s = 1.0f / core->normTable.data()[i];
        EXPECT_GE(s, 0.68f);
        EXPECT_LE(s, 1.0004f);
    }
}

TEST(VocoderCoreTables, CreationRefusesShapesItCannotRun) {
    VocoderCore* core = nullptr;
    EXPECT_EQ(createVocoderCore(&core, 1024, 1024, 1024, 1024, 2, 100.0f, 2), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(createVocoderCore(&core, 2048, 2048, 1024, 1024, 4, 100.0f, 2), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(createVocoderCore(&core, 2048, 2048, 64, 64, 2, 100.0f, 2), DSP_PARAM_OUT_OF_RANGE);
    // Hops 1024 and 1000 would give 2000 output frames a chunk and 97.65625 percent, so neither
    // the 2048 nor the 97.0 fits them.
    EXPECT_EQ(createVocoderCore(&core, 2048, 2048, 1024, 1000, 2, 97.0f, 2), DSP_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(createVocoderCore(&core, 2048, 2048, 1024, 1024, 2, 100.0f, 3), DSP_PARAM_OUT_OF_RANGE);
    // One pointer serves all five refusals, so this also shows that none of them left a core
    // behind that would need freeing.
    EXPECT_EQ(core, nullptr);
    auto good = makeCore(512, 1024);
    EXPECT_EQ(setVocoderCoreParams(good.get(), 2048, 4096, 512, 4096, 800.0f), DSP_PARAM_OUT_OF_RANGE);
    // A refused update must leave the hops in force, so that the core can go on running at its old
    // ratio.
    EXPECT_EQ(good->synthesisHop, 1024);
}

TEST(VocoderCoreParams, AnUnchangedRatioChangesNothing) {
    auto core = makeCore(1024, 1536);
    const StereoSignal music = musicLike(2048 * 3, 2);
    std::vector<float> a, b;
    runChunks(core.get(), music.left, music.right, 3, a, b);
    // Taken after three chunks of music, so that the accumulator carries running content; an
    // update that cleared or rebuilt it would show against these copies.
    const std::vector<float> norm = copyOf(core->normTable), advance = copyOf(core->advance),
                             acc = copyOf(core->channel[0].accumulator);
    // Other hops with the same ratio: nothing moves, not even the norm table.
    ASSERT_EQ(setVocoderCoreParams(core.get(), 2048, 3072, 512, 768, 150.0f), DSP_OK);
    // The call answers DSP_OK and still keeps hop 1024: 768 / 512 and 1536 / 1024 are both 1.5,
    // and the ratio alone decides whether anything is updated.
    EXPECT_EQ(core->analysisHop, 1024);
    EXPECT_EQ(copyOf(core->normTable), norm);
    EXPECT_EQ(copyOf(core->advance), advance);
    EXPECT_EQ(copyOf(core->channel[0].accumulator), acc);
    // A new ratio rebuilds the tables.
    ASSERT_EQ(setVocoderCoreParams(core.get(), 2048, 3104, 512, 776, 151.5625f), DSP_OK);
    // 2048 / 512 = 4 analysis frames a chunk, where the first core ran 2.
    EXPECT_EQ(core->frames, 4);
    // Bin 1 of the 4096-point transform turns 2 pi / 4096 a frame, so a 512-frame hop advances it
    // by pi / 4.
    EXPECT_FLOAT_EQ(core->advance.data()[1], static_cast<float>(2.0 * M_PI * 512 / 4096));
    EXPECT_FLOAT_EQ(1.0f / core->normTable.data()[100],
                    vocoderOverlap(core->windowTable.data(), 2048, 776, 100));
}

TEST(VocoderCoreRun, RatioOneResetsEveryPeakAndSilenceGivesSilence) {
    auto core = makeCore(1024, 1024);
    const StereoSignal music = musicLike(2048 * 4, 6);
    std::vector<float> a, b;
    runChunks(core.get(), music.left, music.right, 4, a, b);
    for (int f = 0; f < core->frames; ++f) {
        const VocoderFrameDecision& d = core->decision[f];
        // Without a peak in each frame the loop below would pass without checking anything.
        ASSERT_GT(d.peakCount, 0);
        for (int p = 0; p < d.peakCount; ++p)
            EXPECT_EQ(d.multiplier[p], 1.0f);
    }
    // Windows overlap across chunks, so without the reset the end of the music would sound in the
    // first silent chunk and the exact zeros would fail.
    resetVocoderCore(core.get());
    const std::vector<float> silence(2048 * 3, 0.0f);
    runChunks(core.get(), silence, silence, 3, a, b);
    for (float v : a)
        ASSERT_EQ(v, 0.0f);
    for (float v : b)
        ASSERT_EQ(v, 0.0f);
}

TEST(VocoderCoreRun, IdenticalChannelsGiveIdenticalOutputs) {
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        for (int ha : {1024, 256}) {
            // The product and division bind before the mask, giving synthesis hops 1536 and 384.
            // Both are even already, as the mask demands.
            auto core = makeCore(ha, ha * 3 / 2 & ~1, 2, road);
            const std::vector<float> music = musicLike(2048 * 6, 8).left;
            std::vector<float> a, b;
            runChunks(core.get(), music, music, 6, a, b);
            // Compared exactly, not within a tolerance: equal inputs must take the same arithmetic
            // in both channels.
            EXPECT_EQ(a, b);
        }
    }
}

TEST(VocoderKernels, SpectrumUnpacksFromEachRoadsLayout) {
    constexpr int n = 64;
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        RealFft* f = nullptr;
        ASSERT_EQ(createRealFft(&f, n, road), DSP_OK);
        DspPtr<RealFft> fft(f);
        std::vector<float> packed(n), re(n / 2 + 1), im(n / 2 + 1), back(n);
        // Distinct non-zero values make a swapped or dropped slot visible. The 64 floats hold 33
        // real and 31 imaginary parts.
        for (int i = 0; i < n; ++i)
            packed[i] = static_cast<float>(i + 1);
        unpackSpectrum(packed.data(), re.data(), im.data(), n, 0.5f, road);
        for (int k = 0; k <= n / 2; ++k) {
            EXPECT_EQ(re[k], 0.5f * packed[fft->realIndex(k)]) << k;
            // The lowest and highest bins have no imaginary slot. A negative imagIndex marks them,
            // and unpacking must write 0 there instead of leaving the array as it was.
            EXPECT_EQ(im[k], fft->imagIndex(k) < 0 ? 0.0f : 0.5f * packed[fft->imagIndex(k)]) << k;
        }
        unpackSpectrum(packed.data(), re.data(), im.data(), n, 1.0f, road);
        packSpectrum(re.data(), im.data(), back.data(), n, road);
        // Exact equality holds because the scale is 1.0 here, so packing has only to put each
        // value back in its slot.
        EXPECT_EQ(back, packed);
    }
}

TEST(VocoderKernels, ArctangentAndPrincipalArgument) {
    std::vector<float> re, im;
    for (int i = 0; i < 4096; ++i) {
        const double angle = -M_PI + 2.0 * M_PI * i / 4096.0;
        // Radii run from 1e-6 to 1e6, so the phase must depend on the ratio of the parts and not
        // on their size.
        const double radius = std::pow(10.0, (i % 13) - 6);
        re.push_back(static_cast<float>(radius * std::cos(angle)));
        im.push_back(static_cast<float>(radius * std::sin(angle)));
    }
    for (float r : {0.0f, 1.0f, -1.0f}) {
        for (float i : {0.0f, 2.0f, -2.0f}) {
            re.push_back(r);
            im.push_back(i);
        }
    }
    // The circle gives 4096 points and the grid 9; these three make 4108, which is 4 * 1027. The
    // last two sit on either side of the cut at pi.
    re.push_back(0.0f); // pads to a multiple of four
    im.push_back(0.0f);
    re.push_back(-3.0f);
    im.push_back(-0.0f);
    re.push_back(-3.0f);
    im.push_back(1e-30f);
    std::vector<float> phase(re.size());
    binPhases(re.data(), im.data(), phase.data(), static_cast<int>(re.size()), DspRoad::Sse);
    for (size_t k = 0; k < re.size(); ++k) {
        if (re[k] == 0.0f && im[k] == 0.0f) continue; // 0 or pi / 2 both serve
        const float exact = std::atan2(im[k], re[k]);
        // The difference is folded first, because pi and -pi name the same angle: a raw error of 2
        // pi there counts as 0.
        EXPECT_NEAR(princarg(phase[k] - exact), 0.0f, 1e-6f) << re[k] << ", " << im[k];
    }
    const struct {
        float in, out;
    } folds[] = {{0.0f, 0.0f},
                 {3.0f, 3.0f},
                 {-3.0f, -3.0f},
                 {7.0f, 7.0f - 2.0f * float(M_PI)},
                 {-7.0f, -7.0f + 2.0f * float(M_PI)},
                 {1000.5f, static_cast<float>(1000.5 - 318.0 * M_PI)}};
    // 1000.5 loses 159 whole turns and leaves about 1.474. Floats near 1000 are about 6e-5 apart,
    // hence the wider tolerance.
    for (const auto& f : folds)
        EXPECT_NEAR(princarg(f.in), f.out, 2e-4f) << f.in;
    // float(-M_PI) lies a hair below -pi, so one added turn brings it to the upper end of the
    // range.
    EXPECT_NEAR(princarg(float(-M_PI)), float(M_PI), 1e-6f);
}

// Bins whose measured frequencies point at the nearest of the given centres.
std::vector<int> pointingAt(const std::vector<int>& centres, int bins) {
    std::vector<int> reassigned(static_cast<size_t>(bins));
    for (int j = 0; j < bins; ++j) {
        // centres must not be empty. The strict comparison leaves a tie with the earlier centre:
        // between 10 and 40, bin 25 stays with 10.
        int best = centres.front();
        for (int c : centres)
            if (std::abs(c - j) < std::abs(best - j)) best = c;
        reassigned[static_cast<size_t>(j)] = best;
    }
    return reassigned;
}

TEST(VocoderPeaks, PickingRules) {
    constexpr int bins = 160;
    struct Case {
        const char* what;
        std::vector<int> centres;
        std::vector<std::pair<int, float>> loud; // bins above a floor of 0.01
        std::vector<int> peaks;
    };
    // A candidate is a bin whose reassigned value is itself. High candidates are measured against
    // neighbouring candidates, accepted or not: in the third case 100 passes at 0.5 because its
    // lower neighbour is the rejected 40 at 0.04, not the peak at 10.
    const Case cases[] = {
        {"low and high peaks",
         {10, 40, 80, 120},
         {{10, 1.0f}, {40, 0.5f}, {80, 0.6f}, {120, 0.2f}},
         {10, 40, 80}},
        {"a high candidate below its lower neighbour",
         {10, 40, 80},
         {{10, 1.0f}, {40, 0.5f}, {80, 0.3f}},
         {10, 40}},
        {"a low peak under 0.05 of the loudest low bin",
         {10, 40, 100},
         {{10, 1.0f}, {40, 0.04f}, {100, 0.5f}},
         {10, 100}},
        {"a low candidate in a dip",
         {10, 30, 100},
         {{10, 1.0f}, {28, 0.5f}, {29, 0.2f}, {30, 0.3f}, {31, 0.2f}, {32, 0.5f}, {100, 0.5f}},
         {10, 100}},
        {"bin 1 below bin 2", {1, 40, 100}, {{1, 0.5f}, {2, 0.6f}, {40, 1.0f}, {100, 1.2f}}, {40, 100}},
        {"no low peak: the first candidate is never examined",
         {70, 90, 110},
         {{70, 1.0f}, {90, 0.5f}, {110, 0.8f}},
         {90, 110}},
        {"no low peak: index 1 below the next but not below the first",
         {70, 90, 110},
         {{70, 0.2f}, {90, 0.5f}, {110, 0.8f}},
         {110}},
        {"no candidates", {}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<float> mag(bins + 1, 0.01f);
        for (auto [bin, value] : c.loud)
            mag[static_cast<size_t>(bin)] = value;
        std::vector<int> reassigned(bins);
        for (int j = 0; j < bins; ++j)
            reassigned[static_cast<size_t>(j)] = j - 1; // no bin keeps its place
        // The empty case must keep the filling above, since pointingAt reads the first centre.
        if (!c.centres.empty()) reassigned = pointingAt(c.centres, bins);
        std::vector<int> candidates(bins), peaks(bins);
        // Both outputs have room for every bin; only the first count entries of peaks are
        // meaningful.
        const int count = pickPeaks(mag.data(), reassigned.data(), bins, candidates.data(), peaks.data());
        EXPECT_EQ(std::vector<int>(peaks.begin(), peaks.begin() + count), c.peaks) << c.what;
    }
}

TEST(VocoderPeaks, BinsFollowTheNearestPeak) {
    constexpr int bins = 40;
    std::vector<int> identity(bins), map(bins);
    for (int j = 0; j < bins; ++j)
        identity[static_cast<size_t>(j)] = j;
    const int peaks[] = {10, 20, 30};
    // The map holds indexes into peaks, not bin numbers. Ties go to the lower peak: bin 15 to peak
    // 0, bin 25 to peak 1.
    mapBinsToPeaks(identity.data(), bins, peaks, 3, map.data());
    for (int j = 0; j < bins; ++j)
        EXPECT_EQ(map[static_cast<size_t>(j)], j <= 15 ? 0 : j <= 25 ? 1 : 2) << j;
    // Reassigned bins decide, not the bins themselves.
    const std::vector<int> pointed = pointingAt({20}, bins);
    // All bins point at 20, so even bin 0 belongs to peak 1, although 10 is nearer to it.
    mapBinsToPeaks(pointed.data(), bins, peaks, 3, map.data());
    for (int j = 0; j < bins; ++j)
        EXPECT_EQ(map[static_cast<size_t>(j)], 1) << j;
    mapBinsToPeaks(identity.data(), bins, peaks, 1, map.data());
    for (int v : map)
        EXPECT_EQ(v, 0);
}

TEST(VocoderPeaks, TransientTest) {
    constexpr int bins = 16;
    const int peaks[] = {3, 8, 12};
    //                 bin: 0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15
    const int binPeak[bins] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};
    struct Case {
        const char* what;
        std::vector<float> mag, reference;
        std::vector<float> multipliers;
    };
    std::vector<float> steady(bins, 0.2f);
    steady[3] = steady[8] = steady[12] = 1.0f;
    std::vector<float> louder = steady;
    for (int k = 5; k <= 10; ++k)
        louder[static_cast<size_t>(k)] *= 3.0f;
    std::vector<float> weakFirst(bins, 0.0f), weakFirstRef(bins, 0.0f);
    // Joined to peak 1, bin 3 adds 0.004 squared, so the change becomes 0.250016 against a
    // reference energy of 0.25 and peak 1 resets. Without the joining it would stay at 1.5.
    weakFirst[3] = 0.004f; // at most 0.005 of the loudest: skipped, its bins join peak 1
    weakFirst[8] = 1.0f;
    weakFirstRef[8] = 0.5f; // peak 1 alone: change 0.25 = energy 0.25, not above
    weakFirst[12] = 1.0f;
    weakFirstRef[12] = 1.0f;
    // A peak falls to 1.0 when the summed squared change over its bins exceeds their reference
    // energy; otherwise it keeps the 1.5 passed in. For the tripled peak the change is 5 * 0.16 +
    // 4 = 4.8 against 5 * 0.04 + 1 = 1.2. In full silence 0 is not above 0, so nothing resets.
    const Case cases[] = {
        {"nothing changed", steady, steady, {1.5f, 1.5f, 1.5f}},
        {"peak 1 tripled", louder, steady, {1.5f, 1.0f, 1.5f}},
        {"from silence", steady, std::vector<float>(bins, 0.0f), {1.0f, 1.0f, 1.0f}},
        {"a weak peak's bins join the next", weakFirst, weakFirstRef, {1.5f, 1.0f, 1.5f}},
        {"all silent", std::vector<float>(bins, 0.0f), std::vector<float>(bins, 0.0f), {1.5f, 1.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        std::vector<float> m(3);
        peakMultipliers(c.mag.data(), c.reference.data(), bins, peaks, 3, binPeak, 1.5f, m.data());
        EXPECT_EQ(m, c.multipliers) << c.what;
    }
}

} // namespace
