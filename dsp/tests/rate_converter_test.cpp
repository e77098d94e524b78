/*
 * Feeds short inputs with known answers through the converter and compares results, states and
 * factors, then checks the library's start, stop and version words. A prefill of -99 marks
 * destination samples not written: run() counts results by it, and the trailing-part test sees by
 * it where writing stopped. Checks that end the process run in a child process, which leaves the
 * flag of this one clear.
 */
#include "dsp/src/Init_DSP.h"
#include "dsp/src/RateConverter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Ratio {
    int in;
    int out;
};

const Ratio allRatios[] = {{1, 1}, {2, 1}, {1, 2}, {3, 1}, {1, 3}, {3, 2},
                           {2, 3}, {4, 1}, {1, 4}, {3, 4}, {4, 3}};

std::vector<float> run(RateConverter& converter, const std::vector<float>& input, int channel = 0) {
    // Four results per sample is the largest expansion, from 1:4, and the spare places keep a
    // marker behind the last result. Counting stops at the first -99, so the kernel has to
    // replace: an adding one would leave -99 + v.
    std::vector<float> output(input.size() * 4 + 8, -99.0f);
    converter.convert(channel, input.data(), output.data(), static_cast<int>(input.size()));
    size_t produced = 0;
    while (produced < output.size() && output[produced] != -99.0f)
        ++produced;
    output.resize(produced);
    return output;
}

RateConverter replacing(int in, int out) {
    RateConverter converter(2);
    EXPECT_TRUE(converter.setRatio(in, out, true)) << in << ":" << out;
    return converter;
}

} // namespace

TEST(RateConverter, WorkedExamplesFromZeroState) {
    {
        RateConverter c(1);
        ASSERT_TRUE(c.setRatio(2, 1, true));
        EXPECT_EQ(run(c, {1, 1, 1, 1}), (std::vector<float>{0.75f, 1.0f})); // the first sees the zero state
    }
    {
        RateConverter c(1);
        ASSERT_TRUE(c.setRatio(1, 2, true));
        // The third pair starts with 0.5625 x (1 + 0) - 0.0625 x (0 + 1) = 0.5, the fifth with
        // 1.125 - 0.0625 = 1.0625, and the seventh, with s0 filled too, with 1.125 - 0.125 = 1.
        // The weights are exact binary fractions, so EXPECT_EQ holds.
        const std::vector<float> expected = {-0.0625f, 0, -0.0625f, 0, 0.5f, 0, 0.5f, 1,
                                             1.0625f,  1, 1.0625f,  1, 1.0f, 1}; // second of a pair 3 late
        EXPECT_EQ(run(c, std::vector<float>(7, 1.0f)), expected);
    }
    {
        RateConverter c(1);
        ASSERT_TRUE(c.setRatio(1, 3, true));
        EXPECT_EQ(run(c, {0, 1}), (std::vector<float>{0, 0, 0, 0.25f, 0.5f, 0.75f}));
    }
}

TEST(RateConverter, EveryKernelPassesSteadyLevelsUnchanged) {
    for (const Ratio& r : allRatios) {
        RateConverter c = replacing(r.in, r.out);
        const std::vector<float> out = run(c, std::vector<float>(48, 0.5f));
        ASSERT_EQ(out.size(), static_cast<size_t>(48 * r.out / r.in)) << r.in << ":" << r.out;
        // 1:2 takes longest to fill its state: six samples, twelve results. The tolerance covers
        // rounded weights, as in 3:1, where 0.3333 x 1.5 gives 0.49995.
        for (size_t i = 12; i < out.size(); ++i) // past the zero state
            EXPECT_NEAR(out[i], 0.5f, 1e-4f) << r.in << ":" << r.out << " result " << i;
    }
}

// A slow ramp shows where in the input each result is taken: result k of a group is the ramp's value at the
// group's first sample plus the offset listed (in input samples; 1:2, 1:3, 2:3, 3:2 and 1:4 place their
// results unevenly by design).
TEST(RateConverter, ResultsSitAtTheirPlacesInTheInput) {
    struct Case {
        Ratio ratio;
        std::vector<double> offsets;
    };
    // An offset is the weighted mean of sample positions, the group's first being 0: 3:1 gives
    // -1/6 + 0 + 1/3 + 2/6 = 0.5, and 4:3 puts its first result a third of the way from -2 to -1,
    // at -5/3.
    const Case cases[] = {
        {{1, 1}, {0}},
        {{2, 1}, {0}},
        {{1, 2}, {-3, -3}},
        {{3, 1}, {0.5}},
        {{1, 3}, {-0.75, -0.5, -0.25}},
        {{3, 2}, {-0.5, 1}},
        {{2, 3}, {-0.5, 0.25, 0.75}},
        {{4, 1}, {0}},
        {{1, 4}, {-0.899, -0.6612, -0.3388, -0.101}},
        {{3, 4}, {-1.75, -1, -0.25, 0.5}},
        {{4, 3}, {-5.0 / 3, -1.0 / 3, 1}},
    };
    constexpr double slope = 0.01;
    // The ramp crosses zero at sample 36 and stays within 0.36 of it, so weights whose sum is off
    // by about 1e-4 move a result by less than the tolerance.
    constexpr int first = 36;
    for (const Case& c : cases) {
        RateConverter converter = replacing(c.ratio.in, c.ratio.out);
        std::vector<float> input(72);
        for (size_t n = 0; n < input.size(); ++n)
            input[n] = static_cast<float>(slope * (static_cast<double>(n) - first));
        const std::vector<float> out = run(converter, input);
        const int groups = static_cast<int>(input.size()) / c.ratio.in;
        for (int g = 12 / c.ratio.in + 1; g < groups; ++g)
            for (int k = 0; k < c.ratio.out; ++k) {
                // For 4:3, group 4, result 0 this is 16 - 5/3 - 36 = -21.67 samples, so about
                // -0.2167 is wanted.
                const double place = g * c.ratio.in + c.offsets[static_cast<size_t>(k)] - first;
                EXPECT_NEAR(out[static_cast<size_t>(g * c.ratio.out + k)], slope * place, 1.5e-4)
                    << c.ratio.in << ":" << c.ratio.out << " group " << g << " result " << k;
            }
    }
}

TEST(RateConverter, AddingKernelsAddWhatReplacingKernelsWrite) {
    std::vector<float> input(24);
    // The values step by 2 modulo 13, so the input changes at each sample, takes both signs and
    // repeats in every run.
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = static_cast<float>((n * 7919) % 13) / 13.0f - 0.4f;
    for (const Ratio& r : allRatios) {
        RateConverter replace(1), add(1);
        ASSERT_TRUE(replace.setRatio(r.in, r.out, true));
        ASSERT_TRUE(add.setRatio(r.in, r.out, false));
        // Results per sample are rounded up to a whole number: 3:4 gets 48 places for its 32
        // results.
        const size_t count = input.size() * static_cast<size_t>(r.out / r.in + (r.out % r.in ? 1 : 0));
        std::vector<float> written(count, 0.0f), summed(count);
        for (size_t i = 0; i < count; ++i)
            summed[i] = 0.25f * static_cast<float>(i);
        replace.convert(0, input.data(), written.data(), static_cast<int>(input.size()));
        add.convert(0, input.data(), summed.data(), static_cast<int>(input.size()));
        for (size_t i = 0; i < input.size() * static_cast<size_t>(r.out) / static_cast<size_t>(r.in); ++i)
            EXPECT_FLOAT_EQ(summed[i], 0.25f * static_cast<float>(i) + written[i]) << r.in << ":" << r.out;
    }
    // A new converter is 1:1 and adds.
    RateConverter fresh(1);
    std::vector<float> destination = {1, 2, 3};
    const float source[] = {0.5f, 0.25f, -1};
    fresh.convert(0, source, destination.data(), 3);
    EXPECT_EQ(destination, (std::vector<float>{1.5f, 2.25f, 2}));
}

TEST(RateConverter, SetRatioReducesOnlyWholeMultiples) {
    struct Case {
        int in, out;
        bool accepted;
        int wantIn, wantOut;
    };
    const Case cases[] = {
        {4, 2, true, 2, 1},  {6, 2, true, 3, 1},  {8, 2, true, 4, 1},   {3, 3, true, 1, 1},
        {6, 3, true, 2, 1},  {2, 4, false, 0, 0}, {6, 4, false, 0, 0},  {5, 1, false, 0, 0},
        {0, 1, false, 0, 0}, {1, 0, false, 0, 0}, {-2, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        RateConverter converter(1);
        // Starting from 1:3 shows that a refused pair leaves the old factors; wantIn and wantOut
        // are not read for such rows.
        ASSERT_TRUE(converter.setRatio(1, 3, true));
        EXPECT_EQ(converter.setRatio(c.in, c.out, true), c.accepted) << c.in << ":" << c.out;
        EXPECT_EQ(converter.inputFactor(), c.accepted ? c.wantIn : 1) << c.in << ":" << c.out;
        EXPECT_EQ(converter.outputFactor(), c.accepted ? c.wantOut : 3) << c.in << ":" << c.out;
    }
    RateConverter converter(1);
    ASSERT_TRUE(converter.setRatio(4, 2, true));
    EXPECT_EQ(run(converter, {1, 1, 1, 1}), (std::vector<float>{0.75f, 1.0f}));
    EXPECT_EQ(converter.kernel(), findRateKernel(2, 1, true));
}

// A call whose count is not a whole number of groups gives the results its samples complete and leaves the
// state where the last whole group put it.
TEST(RateConverter, TrailingPartOfAGroup) {
    // Eight samples are two groups of four, the most that the two calls on whole read.
    const std::vector<float> x = {0.1f, 0.7f, -0.3f, 0.9f, 0.2f, -0.8f, 0.4f, 0.6f};
    struct Case {
        Ratio ratio;
        int count;
        int partResults;
    };
    // With 3:4 and count 4 one sample is left and gives 2 results; with 4:3 and count 6 two are
    // left and already give all 3, while 2:1 and 4:1 give none before the group is full.
    const Case cases[] = {{{3, 4}, 4, 2}, {{3, 4}, 5, 3}, {{4, 3}, 5, 1}, {{4, 3}, 6, 3},
                          {{3, 2}, 4, 1}, {{2, 3}, 3, 1}, {{2, 1}, 3, 0}, {{4, 1}, 7, 0}};
    for (const Case& c : cases) {
        RateConverter partial = replacing(c.ratio.in, c.ratio.out);
        RateConverter whole = replacing(c.ratio.in, c.ratio.out);
        std::vector<float> a(32, -99.0f), b(32, -99.0f);
        partial.convert(0, x.data(), a.data(), c.count);
        whole.convert(0, x.data(), b.data(), c.ratio.in);
        const int groupResults = c.ratio.out;
        for (int i = 0; i < groupResults; ++i)
            EXPECT_EQ(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]);
        // The state has to equal that of a converter given just the one whole group.
        for (int k = 0; k < RateConverter::kStateFloats; ++k)
            EXPECT_EQ(partial.state(0)[k], whole.state(0)[k]) << c.ratio.in << ":" << c.ratio.out;
        // The part's results are the first results of a group that starts with its samples.
        whole.convert(0, x.data() + c.ratio.in, b.data() + groupResults, c.ratio.in);
        for (int i = 0; i < c.partResults; ++i)
            EXPECT_EQ(a[static_cast<size_t>(groupResults + i)], b[static_cast<size_t>(groupResults + i)])
                << c.ratio.in << ":" << c.ratio.out << " count " << c.count;
        EXPECT_EQ(a[static_cast<size_t>(groupResults + c.partResults)], -99.0f)
            << c.ratio.in << ":" << c.ratio.out << " count " << c.count;
    }
}

TEST(RateConverter, ChannelsKeepTheirOwnStateUntilReset) {
    RateConverter c(2);
    ASSERT_TRUE(c.setRatio(2, 1, true));
    const float ones[] = {1, 1};
    const float zeros[] = {0, 0};
    float out = 0;
    c.convert(0, ones, &out, 2);
    // Were the state shared, these zeros would wipe the 1 that the next call on channel 0 reads.
    c.convert(1, zeros, &out, 2);
    c.convert(0, zeros, &out, 2);
    EXPECT_EQ(out, 0.25f); // channel 0 remembers its last 1
    c.reset();
    c.convert(0, zeros, &out, 2);
    EXPECT_EQ(out, 0.0f);
}

TEST(DspInitDeathTest, VersionAndBuildChecks) {
    dspCheckVersion(dspVersion, dspBuild);
    struct Case {
        uint32_t version, build;
        const char* report;
    };
    // Each row differs from the header's constants in one compared field, so exactly one check can
    // report.
    const Case cases[] = {
        {0x00070001, 0x00060031, "Error Init_DSP:95"},
        {0x00070000, 0x00060032, "Error Init_DSP:98"},
        {0x00070000, 0x00070031, "Error Init_DSP:101"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(dspCheckVersion(c.version, c.build), testing::ExitedWithCode(1), c.report) << c.report;
    // Both calls run in the child process: the first sets the flag there, the second stops at it
    // before any version check.
    EXPECT_EXIT(
        {
            dspInit(dspVersion, dspBuild);
            dspInit(dspVersion, dspBuild);
        },
        testing::ExitedWithCode(1), "Error Init_DSP:53");
}

TEST(DspInit, StartsAndStops) {
    EXPECT_TRUE(dspInit(dspVersion, dspBuild));
    EXPECT_TRUE(dspInitialised());
    dspExit();
    EXPECT_FALSE(dspInitialised());
    EXPECT_TRUE(dspInit(dspVersion, dspBuild));
    // Clears the flag for whatever starts the library next in this process, since dspInit does not
    // return while it is set.
    dspExit();
}
