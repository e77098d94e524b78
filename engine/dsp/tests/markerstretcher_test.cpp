#include "DspTestObjects.h"
#include "support/DeckStretchFeed.h"
#include "support/TestSignals.h"

#include "engine/dsp/MarkerList.h"
#include "engine/dsp/MarkerStretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kUnit = 1.0f / 65536.0f; // a ramp of kUnit per frame shows each sample's source frame
constexpr int kBlock = 128;

// Stretches a ramp (left) and its negation (right) on a 1024-frame grid and collects the output in frames.
struct GridRun {
    std::vector<float> left = ramp(600000, kUnit);
    std::vector<float> right;
    DeckStretchFeed feed;
    std::vector<double> out; // source frame of each output frame, from the left channel

    GridRun()
        : right(negated(left)), feed(left.data(), right.data(), static_cast<int64_t>(left.size()), true) {}

    static std::vector<float> negated(std::vector<float> x) {
        for (float& v : x)
            v = -v;
        return x;
    }

    void render(float rate, int blocks) {
        float l[kBlock], r[kBlock];
        for (int b = 0; b < blocks; ++b) {
            ASSERT_TRUE(feed.renderBlock(rate, l, r)) << "block " << b;
            for (int i = 0; i < kBlock; ++i) {
                ASSERT_EQ(l[i], -r[i]);
                out.push_back(l[i] / kUnit);
            }
        }
    }
};

TEST(MarkerStretcher, AtRateOneTheOutputIsTheInputAcrossListTrims) {
    GridRun run;
    ASSERT_TRUE(run.feed.ok());
    run.render(1.0f, 2000); // 250 grid segments: the list is trimmed on the way
    for (size_t u = 0; u < run.out.size(); ++u)
        ASSERT_NEAR(run.out[u], static_cast<double>(u), 0.05) << u;
    EXPECT_LE(run.feed.markers()->count(), 160);
    EXPECT_GT(run.feed.markers()->position(0), 100000); // trimmed, not restarted
}

// Source frame at output frame u when output segment m is (1 - w) x segment a + w x segment b.
double blend(int a, int b, int j) {
    const double w = j / 1023.0;
    return (1.0 - w) * (1024.0 * a + j) + w * (1024.0 * b + j);
}

TEST(MarkerStretcher, AtRateTwoEachSegmentIsWrittenTwice) {
    GridRun run;
    run.render(2.0f, 300);
    for (int m = 0; 2048 * (m + 1) <= static_cast<int>(run.out.size()); ++m) {
        for (int j = 0; j < 1024; ++j) {
            // First copy: written as is (the first splice after the reset has no crossfade), then faded
            // into the audio before the marker (silence before 0) when the marker is used again.
            const double first = m == 0 ? (1.0 - j / 1023.0) * j : blend(m, m - 1, j);
            ASSERT_NEAR(run.out[static_cast<size_t>(2048 * m + j)], first, 0.05) << m << " " << j;
            ASSERT_NEAR(run.out[static_cast<size_t>(2048 * m + 1024 + j)], 1024.0 * m + j, 0.05)
                << m << " " << j;
        }
    }
}

TEST(MarkerStretcher, AtRateOneHalfEverySecondSegmentIsSkipped) {
    GridRun run;
    run.render(0.5f, 300);
    EXPECT_EQ(run.out[0], 0.0);
    for (int m = 0; 1024 * (m + 1) <= static_cast<int>(run.out.size()); ++m)
        for (int j = 0; j < 1024; ++j)
            ASSERT_NEAR(run.out[static_cast<size_t>(1024 * m + j)], blend(2 * m, 2 * m + 1, j), 0.05)
                << m << " " << j;
}

// Music on the left (the analyser hears it), a tiny ramp on the right that tells each output frame's
// source frame: everywhere the output stands at ratio x the input, give or take a segment.
TEST(MarkerStretcher, OutputRunsAtTheRatioWithinOneSegment) {
    const int frames = 44100 * 12;
    StereoSignal music = musicLike(frames, 8);
    const std::vector<float> probe = ramp(frames, 1.0f / 16777216.0f);
    for (float rate : {0.5f, 0.8f, 1.25f, 2.0f}) {
        DeckStretchFeed feed(music.left.data(), probe.data(), frames, false);
        ASSERT_TRUE(feed.ok());
        float l[kBlock], r[kBlock];
        int64_t u = 0;
        double worst = 0.0;
        while (feed.playPosition() < frames - 8192) {
            ASSERT_TRUE(feed.renderBlock(rate, l, r));
            for (int i = 0; i < kBlock; ++i, ++u)
                worst = std::max(worst, std::fabs(r[i] * 16777216.0 - u / rate));
        }
        // Analysed segments are shorter than 1024 frames.
        EXPECT_LT(worst, 1024.0) << "rate " << rate;
        EXPECT_GT(u, rate * (frames - 8192) - 4096.0) << "rate " << rate;
    }
}

struct Stretch {
    DspPtr<MarkerList> list;
    DspPtr<MarkerStretcher> stretcher;
    explicit Stretch(std::initializer_list<int> positions) {
        MarkerList* l = nullptr;
        MarkerStretcher* s = nullptr;
        EXPECT_EQ(createMarkerList(&l), DSP_OK);
        list.reset(l);
        EXPECT_EQ(l->allocate(1024), DSP_OK);
        for (int p : positions)
            l->append(p, 0, 0.0f);
        EXPECT_EQ(createMarkerStretcher(&s, l, kBlock, 2), DSP_OK);
        stretcher.reset(s);
    }
    int process(std::vector<float>& x, int frames) {
        float* io[2] = {x.data(), x.data()};
        return stretcher->process(io, frames, io);
    }
};

TEST(MarkerStretcher, InputNeededAsksForMarkersThenForFramesThenForNothing) {
    Stretch empty({});
    EXPECT_EQ(empty.stretcher->inputNeeded(), -1);

    Stretch s({0});
    EXPECT_EQ(s.stretcher->setOutputFrames(kBlock), -1); // one marker has no segment yet
    std::vector<float> x = ramp(8192, kUnit);
    EXPECT_EQ(s.process(x, 100), -1);
    EXPECT_EQ(s.stretcher->inputFill(), 100); // kept for when the markers come
    for (int p = 1024; p <= 4096; p += 1024)
        s.list->append(p, 0, 0.0f);
    const int needed = s.stretcher->setOutputFrames(kBlock);
    EXPECT_EQ(needed, 3072 - 100); // segments 0 (twice: rate 1 starts on it again), 1 and 2
    for (int i = 0; i < needed; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(100 + i) * kUnit; // the stream goes on after frame 99
    ASSERT_EQ(s.process(x, needed), 0);
    for (int i = 0; i < kBlock; ++i)
        ASSERT_NEAR(x[static_cast<size_t>(i)] / kUnit, i, 0.01);
    // Enough is written for the next blocks: they need no input.
    EXPECT_EQ(s.stretcher->inputNeeded(), 0);
    ASSERT_EQ(s.process(x, 0), 0);
    EXPECT_NEAR(x[0] / kUnit, kBlock, 0.01); // the second block, from what was written before
}

TEST(MarkerStretcher, RefusesInputThatDoesNotFit) {
    Stretch s({0, 1024, 2048});
    std::vector<float> big(MarkerStretcher::kCapacity + 1, 0.0f);
    EXPECT_EQ(s.process(big, MarkerStretcher::kCapacity + 1), -1);
    EXPECT_EQ(s.stretcher->inputFill(), 0);
    EXPECT_EQ(s.process(big, -5), -1);
    EXPECT_EQ(s.stretcher->process(nullptr, 10, nullptr), -1);
    EXPECT_EQ(s.stretcher->inputFill(), 0);
}

TEST(MarkerStretcher, RatesOutsideTheRangeAreHeldInside) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float rate : {0.0f, -1.0f, 1e-9f, nan, inf, 1e9f}) {
        GridRun run;
        run.render(rate, 200);
        for (double v : run.out)
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0 && v < 600000.0) << rate;
    }
    GridRun slow;
    slow.render(0.0f, 100); // held at the slowest rate: 8 input frames per output frame
    EXPECT_GT(slow.out.back(), 8.0 * 12800 - 3 * 8192);
}

TEST(MarkerStretcher, OddListsNeitherHangNorWriteOutside) {
    // Intervals far beyond a segment, and a list that ends early.
    Stretch s({0, 100000, 200000, 300000});
    std::vector<float> x = ramp(MarkerStretcher::kCapacity, kUnit);
    int delivered = 0;
    for (int b = 0; b < 200; ++b) {
        const int needed = s.stretcher->setOutputFrames(kBlock);
        if (needed < 0) break;
        x.assign(x.size(), 0.5f);
        if (s.process(x, std::min(needed, 1000)) == 0) ++delivered;
    }
    EXPECT_GT(delivered, 0);
}

TEST(MarkerStretcher, FactoryRefusesWhatItCannotServe) {
    MarkerList* list = nullptr;
    ASSERT_EQ(createMarkerList(&list), DSP_OK);
    DspPtr<MarkerList> owner(list);
    struct Args {
        MarkerList* list;
        int block, channels;
    } bad[] = {{nullptr, 128, 2},
               {list, -1, 2},
               {list, MarkerStretcher::kMaxOutputFrames + 1, 2},
               {list, 128, 0},
               {list, 128, 3}};
    for (const Args& b : bad) {
        MarkerStretcher* s = reinterpret_cast<MarkerStretcher*>(8);
        EXPECT_EQ(createMarkerStretcher(&s, b.list, b.block, b.channels), DSP_PARAM_OUT_OF_RANGE);
        EXPECT_EQ(s, nullptr);
    }
}

} // namespace
