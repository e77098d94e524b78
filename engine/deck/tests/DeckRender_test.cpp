#include "engine/testing/RenderedDeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Index of the first rendered sample from `from` on whose frame does not follow its predecessor by step.
size_t firstBreak(const RenderedDeck& r, size_t from, int64_t step) {
    for (size_t i = std::max<size_t>(from, 1); i < r.rendered(); ++i)
        if (r.frameAt(i) != r.frameAt(i - 1) + step) return i;
    return r.rendered();
}

TEST(DeckRenderTest, NothingLoadedGivesSilence) {
    RenderedDeck r;
    ASSERT_TRUE(initFileTypes());
    ASSERT_TRUE(r.deck->open());
    EXPECT_TRUE(r.render());
    EXPECT_EQ(r.deck->speed(), 0.0f);
    for (float sample : r.outLeft)
        EXPECT_EQ(sample, 0.0f);
}

TEST(DeckRenderTest, SpeedOnePlaysTheSourceWithAFixedDelay) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(40);
    // The first period fades in; after it, every sample is the source two frames back.
    for (size_t i = DeckPlayer::periodFrames; i < r.rendered(); ++i)
        ASSERT_EQ(r.frameAt(i), int64_t(i) - 2) << i;
    EXPECT_EQ(r.playFrame(), 40 * 128);
    EXPECT_FLOAT_EQ(r.deck->speed(), 1.0f);
}

TEST(DeckRenderTest, PlayFadesInOverTheFirstPeriodOnly) {
    MemorySourceSpec spec = memorySpec(44100 * 2);
    spec.sample = [](uint32_t, int16_t& l, int16_t& rr) { l = rr = 16384; };
    RenderedDeck r(spec);
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(2);
    // Two samples of the interpolator's silent history, then the rise.
    for (uint32_t i = 2; i < 128; ++i)
        EXPECT_NEAR(r.outLeft[i], 0.5f * float(i) / 128.0f, 1e-6f) << i;
    for (uint32_t i = 128; i < 256; ++i)
        EXPECT_FLOAT_EQ(r.outLeft[i], 0.5f);
    r.deck->play(); // already playing: no new fade-in
    r.render();
    EXPECT_FLOAT_EQ(r.outLeft[256], 0.5f);
}

TEST(DeckRenderTest, PausedDeckDecaysAndConsumesNothing) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(10);
    r.deck->pause();
    r.render();
    int32_t frame = r.playFrame();
    uint32_t read = r.deck->sampleMemory().position();
    size_t from = r.rendered();
    r.render(3);
    EXPECT_EQ(r.playFrame(), frame);
    EXPECT_EQ(r.deck->sampleMemory().position(), read);
    for (size_t i = from; i < r.rendered(); ++i)
        EXPECT_FLOAT_EQ(r.outLeft[i], r.outLeft[i - 1] * 0.995f) << i;
}

TEST(DeckRenderTest, SeekCrossfadesLinearlyOverNinetySixFrames) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(10);
    size_t from = r.rendered();
    r.deck->seekMs(r.deck->framesToMs(20000));
    r.render(3);
    // The outgoing ramp goes on unbroken into the crossfade, which blends it into the ramp from 20000; its
    // first sample is all outgoing audio.
    size_t start = firstBreak(r, from, 1) - 1;
    ASSERT_LT(start + 100, r.rendered());
    double outgoing = r.levelAt(start - 1) + 1.0;
    for (int i = 0; i < 96; ++i) {
        double g = i / 96.0;
        EXPECT_NEAR(r.levelAt(start + i), (1.0 - g) * (outgoing + i) + g * (20000 + i), 0.01) << i;
    }
    for (int i = 96; i < 100; ++i)
        EXPECT_EQ(r.frameAt(start + i), 20000 + i);
}

// A needle landing on a record: no frame the deck had read ahead at its old place, and no fade out of it;
// the new place fades in from silence over the first period, as play does.
TEST(DeckRenderTest, ALandingFadesInTheNewPlaceAlone) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(10);
    const size_t from = r.rendered();
    r.deck->landAtMs(r.deck->framesToMs(20000));
    r.render(3);
    // The frame each sample of the landing period stands for, from the unfaded period after it.
    const int64_t start = r.frameAt(from + 128) - 128;
    EXPECT_NEAR(start, 20000, 3);
    // The interpolator's one sample of history is all that remains of the old place, at 1/128 of its level.
    EXPECT_LT(std::fabs(r.levelAt(from + 1)), 32768.0 / 128.0);
    for (size_t i = 2; i < 128; ++i)
        EXPECT_NEAR(r.levelAt(from + i), double(i) / 128.0 * double(start + int64_t(i)), 0.5) << i;
    EXPECT_EQ(firstBreak(r, from + 129, 1), r.rendered());
}

TEST(DeckRenderTest, SeekDuringHoldOffLandsWhereTheMusicWouldBe) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(10);
    r.deck->seekMs(r.deck->framesToMs(20000));
    r.render(4); // the jump, then hold-off 8 counts down to 5
    size_t from = r.rendered();
    r.deck->seekMs(r.deck->framesToMs(100000));
    r.render(5); // waits five periods, the target moving on with the music
    EXPECT_NEAR(r.playFrame(), 100000 + 5 * 128, 1);
    EXPECT_EQ(firstBreak(r, from, 1), r.rendered());
    r.render(2);
    size_t start = firstBreak(r, from, 1) - 1;
    ASSERT_LT(start + 100, r.rendered());
    EXPECT_NEAR(r.frameAt(start + 96) - 96, 100000 + 5 * 128, 1);
}

TEST(DeckRenderTest, LoopRepeatsItsCountThenPlaysOn) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    Loop loop{1000.0, 1500.0, 2};
    r.deck->setActiveLoop(loop);
    r.deck->setLoopActive(true);
    r.deck->seekMs(900.0);
    r.deck->play();
    // Counts the jumps back to the loop's start over n periods, checking where each lands.
    auto jumps = [&](int periods) {
        int count = 0;
        int32_t last = r.playFrame();
        for (int i = 0; i < periods; ++i) {
            r.render();
            int32_t now = r.playFrame();
            if (now < last) {
                ++count;
                // At the start, less what was still to run to the end or plus what ran past it.
                EXPECT_NEAR(now, 44100 + 128, 160) << "a jump lands at the loop's start";
            }
            last = now;
        }
        return count;
    };
    EXPECT_EQ(jumps(1000), 2); // 1000 periods = 2.9 s: two passes, then on past the end
    EXPECT_GT(r.playFrame(), 66150 + 8192);
    // Having left the loop far behind, it counts afresh.
    r.deck->seekMs(1200.0);
    EXPECT_EQ(jumps(800), 2);

    loop.repeats = -1;
    r.deck->setActiveLoop(loop);
    r.deck->seekMs(1400.0);
    EXPECT_EQ(jumps(1000), 6);
    r.deck->setLoopActive(false);
    EXPECT_EQ(jumps(400), 0);
}

TEST(DeckRenderTest, NegativeTimecodeSpeedPlaysTheRampBackwards) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->seekMs(r.deck->framesToMs(50000));
    r.deck->setScratchMode(2);
    for (int i = 0; i < 10; ++i) { // past the seek's hold-off
        r.deck->setScratchValue(2048);
        r.render();
    }
    size_t from = r.rendered();
    for (int i = 0; i < 6; ++i) {
        r.deck->setScratchValue(-2048);
        r.render();
    }
    // The change of direction is a jump with its crossfade; after it the ramp runs down.
    size_t turn = firstBreak(r, from, 1);
    EXPECT_LT(turn, from + 16);
    EXPECT_EQ(firstBreak(r, from + 128, -1), r.rendered());
    EXPECT_LT(r.frameAt(r.rendered() - 1), r.frameAt(turn) - 4 * 128);
    EXPECT_FLOAT_EQ(r.deck->speed(), -1.0f);
    // A period without a new timecode value stands still.
    r.render();
    EXPECT_EQ(r.deck->speed(), 0.0f);
}

TEST(DeckRenderTest, SpeedIsLimitedToEight) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->setScratchMode(2);
    for (int i = 0; i < 4; ++i) {
        r.deck->setScratchValue(20 * 2048);
        r.render();
    }
    EXPECT_FLOAT_EQ(r.deck->speed(), 20.0f);
    EXPECT_EQ(firstBreak(r, 2 * 128, 8), r.rendered());
    EXPECT_EQ(r.playFrame(), 4 * 8 * 128);
}

TEST(DeckRenderTest, WindAndSpeedOffsetAddToTheSpeed) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->setScratchMode(3); // no smoothing: the speed as asked
    r.deck->setWind(5.0f);     // limited to 1.0: the accumulator grows by 1 a period
    r.render(30);
    EXPECT_FLOAT_EQ(r.deck->speed(), 30.0f / 300.0f);
    r.deck->setWind(0.0005f); // inside the dead zone: the wind stops at once
    r.render();
    EXPECT_EQ(r.deck->speed(), 0.0f);
    r.deck->setSpeedOffset(2.0f);
    int32_t before = r.playFrame();
    r.render(4);
    EXPECT_EQ(r.playFrame() - before, 4 * 256);
}

TEST(DeckRenderTest, EndOfTrackFadesOutAndReportsIt) {
    RenderedDeck r(memorySpec(44 * 1024)); // whole blocks: no silent tail before the end
    ASSERT_TRUE(r.start());
    r.deck->seekMs(1000.0);
    r.deck->play();
    int periods = 0;
    while (r.render() && periods < 100)
        ++periods;
    ASSERT_LT(periods, 100);
    EXPECT_TRUE(r.deck->isAtEnd());
    // The decay falls from the interpolator's newest sample.
    size_t last = r.rendered() - 128;
    EXPECT_GT(std::fabs(r.outLeft[last]), 0.0f);
    for (size_t i = last + 1; i < r.rendered(); ++i)
        EXPECT_FLOAT_EQ(r.outLeft[i], r.outLeft[i - 1] * 0.995f) << i;
    EXPECT_FALSE(r.render()); // and again until the deck is moved
    r.deck->seekMs(100.0);
    r.render(10);
    EXPECT_FALSE(r.deck->isAtEnd());
}

TEST(DeckRenderTest, ScrubBecomesASeek) {
    RenderedDeck r;
    ASSERT_TRUE(r.start());
    r.deck->play();
    r.render(2);
    r.deck->setScrubPosition(2.0f);
    EXPECT_FLOAT_EQ(r.deck->positionSeconds(), 2.0f);
    r.render();
    EXPECT_NEAR(r.playFrame(), 88200 + 128, 8);
}

// The real stretchers: the music moves at tempoRatio × tempoBend / keyRatio, and the sample memory is read
// at the resampling speed; switching stretch on or off is a jump.
class DeckStretchRenderTest : public ::testing::TestWithParam<bool> {};

TEST_P(DeckStretchRenderTest, StretchedPlayKeepsItsDurations) {
    MemorySourceSpec spec = memorySpec(44100 * 20);
    spec.sample = [](uint32_t frame, int16_t& l, int16_t& rr) {
        l = rr = int16_t(8000.0 * std::sin(frame * 0.05) + 3000.0 * std::sin(frame * 0.0031));
    };
    RenderedDeck r(spec);
    ASSERT_TRUE(r.start());
    r.deck->setStretchQuality(GetParam(), false);
    r.deck->setTimeStretchOn(true);
    r.deck->setKeyRatio(0.8f); // 1.25 times as fast, at the same pitch
    r.deck->play();
    r.render(20);
    int32_t before = r.playFrame();
    const int periods = 400;
    r.render(periods);
    double moved = r.playFrame() - before;
    EXPECT_NEAR(moved / (periods * 128.0), 1.25, 0.03);
    double energy = 0;
    for (size_t i = r.rendered() - 128 * 100; i < r.rendered(); ++i) {
        ASSERT_TRUE(std::isfinite(r.outLeft[i]));
        energy += r.outLeft[i] * r.outLeft[i];
    }
    EXPECT_GT(energy, 0.0);

    r.deck->setTimeStretchOn(false);
    before = r.playFrame();
    r.render(periods);
    EXPECT_NEAR((r.playFrame() - before) / (periods * 128.0), 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Stretchers, DeckStretchRenderTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Markers" : "Vocoder"; });

TEST(DeckRenderTest, ExtremeRatiosStayWithinTheWorkBlocks) {
    MemorySourceSpec spec = memorySpec(44100 * 30);
    spec.rate = 192000;
    RenderedDeck r(spec);
    ASSERT_TRUE(r.start());
    r.deck->setScratchMode(2);
    r.deck->setTimeStretchOn(true);
    r.deck->setKeyRatio(0.25f);
    r.deck->setTempoBend(2.0f);
    for (bool markers : {true, false}) {
        r.deck->setStretchQuality(markers, false);
        for (int i = 0; i < 50; ++i) {
            r.deck->setScratchValue(8 * 2048);
            r.render();
        }
    }
    for (float sample : r.outLeft)
        ASSERT_TRUE(std::isfinite(sample));
}

} // namespace
