/*
 * Checks resampling from one AudioBlock into another under the control of a Resampler. The step is
 * a 16.16 fixed-point count of source samples per output sample, so 0x10000 is unity, and phase
 * carries the fraction from one call to the next. sourceFramesFor must be asked before
 * resampleFrom, which advances the phase and the range's source index. The later tests pin the
 * output values, the step calculation and what happens at the end of the source.
 */
#include "engine/sources/AudioBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A source block with enough samples for the fastest step the tests use.
struct Source {
    AudioBlock block;
    // The ramp lets a value tell its position: sample 500 holds 0.5.
    explicit Source(uint32_t frames) {
        block.init(frames, 44100);
        for (uint32_t i = 0; i < frames; ++i)
            block.data[i] = float(i) * 0.001f;
    }
};

} // namespace

TEST(Resampler, ConsumesExactlyWhatSourceFramesForPredicts) {
    Source source(8192);
    AudioBlock out;
    out.init(128, 44100);
    // The largest step is 42 source samples per output, so one call takes 128 * 42 = 5376. The
    // chained call then ends at 10752, beyond the 8192 samples held, and the index must still
    // advance by the full count.
    const uint32_t steps[] = {0,       1,       0x7FFF,  0x8000,  0xFFFF,  0x10000,  0x10001, 0x18000,
                              0x3FFFF, 0x5FFFF, 0x60000, 0x6ABCD, 0x80000, 0x100000, 0x2A0000};
    const uint32_t phases[] = {0, 1, 0x7FFF, 0xFFFF};
    for (bool interpolate : {true, false}) {
        for (uint32_t step : steps) {
            for (uint32_t phase : phases) {
                Resampler r;
                r.interpolate = interpolate;
                r.step = step;
                r.phase = phase;
                uint32_t predicted = r.sourceFramesFor(128);
                BlockRange range{0, 0, 128};
                out.resampleFrom(range, source.block, r);
                EXPECT_EQ(range.sourceIndex, predicted)
                    << "step " << step << " phase " << phase << " interpolate " << interpolate;
                // What remains in the phase is a pure fraction; whole samples have moved into the
                // source index.
                EXPECT_LT(r.phase, 0x10000u);
                // Chained calls stay exact too.
                uint32_t next = r.sourceFramesFor(128);
                uint32_t before = range.sourceIndex;
                // The output block holds 128 samples, so the destination starts over while the
                // source index runs on.
                range.destinationIndex = 0;
                out.resampleFrom(range, source.block, r);
                EXPECT_EQ(range.sourceIndex - before, next);
            }
        }
    }
}

TEST(Resampler, SourceFramesForKnownSteps) {
    Resampler r;
    // A fresh Resampler has unit step.
    EXPECT_EQ(r.sourceFramesFor(128), 128u);
    r.step = 0x8000;
    EXPECT_EQ(r.sourceFramesFor(128), 64u);
    r.step = 0;
    EXPECT_EQ(r.sourceFramesFor(128), 0u);
    // The product needs 39 bits. The right count is 8388607, while a product wrapped to 32 bits
    // would give 65535.
    r.step = UINT32_MAX; // no overflow of the count
    EXPECT_EQ(r.sourceFramesFor(128), uint32_t((uint64_t{UINT32_MAX} * 128) >> 16));
}

TEST(Resampler, UnitStepReturnsSourceSamplesTwoBehind) {
    Source source(256);
    AudioBlock out;
    out.init(128, 44100);
    Resampler r;
    BlockRange range{0, 0, 128};
    out.resampleFrom(range, source.block, r);
    // The history starts silent; from then on the output is the source delayed by two samples.
    for (uint32_t i = 2; i < 128; ++i)
        EXPECT_NEAR(out.data[i], source.block.data[i - 2], 1e-6) << i;
}

TEST(Resampler, CubicReproducesALinearRamp) {
    Source source(1024);
    AudioBlock out;
    out.init(128, 44100);
    for (uint32_t step : {0x4000u, 0xC000u, 0x14000u}) {
        Resampler r;
        r.step = step;
        BlockRange range{0, 0, 128};
        out.resampleFrom(range, source.block, r);
        // Once four samples fill the history, each output lies on the ramp between the samples it falls
        // between.
        for (uint32_t i = (5u << 16) / step; i < 128; ++i) {
            uint64_t position = uint64_t(i + 1) * step; // in 1/65536 samples, counted from the first read
            // Of the 3 subtracted, one is for counting from the first read and two are the delay
            // of the history. Step 0x4000 at i = 20 gives position 5.25 and so 0.00225.
            double expected = (double(position) / 65536.0 - 3.0) * 0.001;
            EXPECT_NEAR(out.data[i], expected, 2e-6) << "step " << step << " sample " << i;
        }
    }
}

TEST(Resampler, ZeroStepDecaysFromTheNewestSampleAndFloorsAtTheEnd) {
    AudioBlock source, out;
    source.init(4, 44100);
    out.init(128, 44100);
    Resampler r;
    r.step = 0;
    // history[3] is the newest sample, from which a zero step fades without reading the source.
    r.history[3] = 0.8f;
    BlockRange range{0, 0, 128};
    out.resampleFrom(range, source, r);
    EXPECT_FLOAT_EQ(out.data[0], 0.8f * 0.995f);
    EXPECT_FLOAT_EQ(out.data[1], 0.8f * 0.995f * 0.995f);
    // The decay is applied before each write, so sample 127 has had 128 of them and is about
    // 0.421.
    EXPECT_NEAR(out.data[127], 0.8 * std::pow(0.995, 128), 1e-5);
    EXPECT_EQ(range.sourceIndex, 0u);

    // After 128 decays about 0.0000058 is left. The output keeps such values, but the history
    // carried into the next call becomes exactly 0.
    r.history[3] = 0.000011f; // decays below the floor within the block
    BlockRange again{0, 0, 128};
    out.resampleFrom(again, source, r);
    EXPECT_GT(out.data[127], 0.0f); // written samples keep their values
    EXPECT_EQ(r.history[3], 0.0f);
}

TEST(Resampler, SetResampleStepComputesIn64Bits) {
    AudioBlock target;
    target.init(128, 44100);
    // Shifting a rate of 88200 or more left by 16 overflows 32 bits. The rate ratio is truncated
    // before the speed is applied: 192000 / 44100 gives 285326, and 8 times that is 2282608.
    // Negative and NaN speeds give 0, and an oversized one saturates.
    struct Case {
        uint32_t sourceRate;
        float speed;
        uint32_t step;
    } cases[] = {{44100, 1.0f, 0x10000}, {44100, 0.0f, 0},      {44100, 0.5f, 0x8000},
                 {88200, 1.0f, 0x20000}, {96000, 1.0f, 142663}, {192000, 8.0f, 2282608},
                 {44100, -1.0f, 0},      {44100, NAN, 0},       {44100, 1e12f, UINT32_MAX}};
    for (const Case& c : cases) {
        Resampler r;
        // Nonzero values show what the last argument does: false keeps the phase, true clears both
        // phase and history.
        r.phase = 0x1234;
        r.history[3] = 1.0f;
        target.setResampleStep(r, c.sourceRate, c.speed, false);
        EXPECT_EQ(r.step, c.step) << c.sourceRate << " at " << c.speed;
        EXPECT_EQ(r.phase, 0x1234u);
        target.setResampleStep(r, c.sourceRate, c.speed, true);
        EXPECT_EQ(r.phase, 0u);
        EXPECT_EQ(r.history[3], 0.0f);
    }
}

TEST(Resampler, ReadsPastTheSourceGiveSilence) {
    AudioBlock source, out;
    source.init(4, 44100);
    for (int i = 0; i < 4; ++i)
        source.data[i] = 1.0f;
    out.init(128, 44100);
    Resampler r;
    r.step = 0x80000;
    BlockRange range{0, 0, 128};
    out.resampleFrom(range, source, r);
    // The index counts 128 * 8 samples although the source holds 4. By the last output the history
    // contains nothing but the silence read past the end.
    EXPECT_EQ(range.sourceIndex, 1024u);
    EXPECT_EQ(out.data[127], 0.0f);
}
