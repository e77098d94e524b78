/*
 * Feeds synthetic audio to the onset analyser and checks the positions and strengths it writes to
 * a marker list. The analyser is created on a list it does not own, puts the first marker at 0
 * straight away, and buffers audio until 4096 frames allow the next decision. Placing a marker
 * uses up the frames of that segment, and the remainder waits for the next feed or for finish().
 * The tests cover silence, tones, attacks and music, and compare different feed sizes and both
 * processing roads.
 */
#include "DspTestObjects.h"
#include "support/TestSignals.h"

#include "engine/dsp/MarkerList.h"
#include "engine/dsp/OnsetAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A deck's list and analyser; feeds go in 256-frame pieces as the deck gives them.
struct Analysis {
    // Declared before the analyser so that it is destroyed after it: members go in reverse order,
    // and the analyser was given a pointer to this list.
    DspPtr<MarkerList> list;
    DspPtr<OnsetAnalyzer> analyzer;

    explicit Analysis(DspRoad road = defaultDspRoad(), int capacity = 1024) {
        MarkerList* l = nullptr;
        OnsetAnalyzer* a = nullptr;
        EXPECT_EQ(createMarkerList(&l), DSP_OK);
        list.reset(l);
        EXPECT_EQ(createOnsetAnalyzer(&a, l, 1024, 0, 2, road), DSP_OK);
        analyzer.reset(a);
        // Comes after the analyser's creation, when the marker at 0 is already listed; allocate()
        // has to keep it.
        EXPECT_EQ(l->allocate(capacity), DSP_OK);
    }

    // Both channels must have the same length, as the right one is read at the left one's offsets.
    // The last piece may be shorter than the others.
    void feed(const std::vector<float>& left, const std::vector<float>& right, int piece = 256) {
        const int n = static_cast<int>(left.size());
        for (int at = 0; at < n; at += piece) {
            const float* channels[2] = {left.data() + at, right.data() + at};
            ASSERT_EQ(analyzer->process(channels, std::min(piece, n - at)), DSP_OK);
        }
    }
    void feedMono(const std::vector<float>& x) {
        const std::vector<float> zeros(x.size(), 0.0f);
        feed(x, zeros);
    }

    std::vector<int> positions() const {
        std::vector<int> p;
        for (int i = 0; i < list->count(); ++i)
            p.push_back(list->position(i));
        return p;
    }
};

TEST(OnsetAnalyzer, StartsTheListWithTheMarkerAtZero) {
    Analysis a;
    ASSERT_EQ(a.list->count(), 1);
    EXPECT_EQ(a.list->position(0), 0);
    EXPECT_EQ(a.list->strength(0), 0.0f);
}

TEST(OnsetAnalyzer, SilenceGivesMarkersEvery512FramesOfStrengthZero) {
    Analysis a;
    // The first 4096 frames allow one marker and each further 512 allow another: 1 + 10, plus the
    // marker at 0, makes 12.
    a.feedMono(std::vector<float>(4096 + 10 * 512, 0.0f));
    ASSERT_EQ(a.list->count(), 12);
    for (int i = 0; i < a.list->count(); ++i) {
        EXPECT_EQ(a.list->position(i), 512 * i);
        EXPECT_EQ(a.list->strength(i), 0.0f);
    }
}

TEST(OnsetAnalyzer, NeedsFullWindowsBeforeItPlacesAMarker) {
    Analysis a;
    a.feedMono(std::vector<float>(4095, 0.25f));
    EXPECT_EQ(a.list->count(), 1);
    // One frame completes the 4096, which also shows that buffered audio carries over between
    // calls.
    a.feedMono(std::vector<float>(1, 0.25f));
    EXPECT_EQ(a.list->count(), 2);
}

TEST(OnsetAnalyzer, ASteadyToneIsCutIntoWholePeriods) {
    for (DspRoad road : {DspRoad::Generic, DspRoad::Sse}) {
        Analysis a(road);
        a.feedMono(sineWave(30000, 100.0, 0.5f));
        ASSERT_GT(a.list->count(), 20);
        // The tone pulls the cut to 500 frames, where silence gives 512, and both roads must agree
        // on it exactly.
        for (int i = 0; i + 1 < a.list->count(); ++i)
            EXPECT_EQ(a.list->interval(i), 500) << i;
        // The first segment marks the tone's start; the hold-off after it gives two zeros; then steady.
        EXPECT_GT(a.list->strength(1), 0.7f);
        for (int i = 2; i < a.list->count(); ++i)
            EXPECT_LT(a.list->strength(i), 0.01f) << i;
    }
}

TEST(OnsetAnalyzer, AnAttackIsStrongAndHoldsOffTheNextTwoMarkers) {
    const int attackAt = 10000;
    Analysis a;
    a.feedMono(attack(30000, attackAt, 9));
    int first = -1;
    // Finds the first marker past the attack. The assertions after the loop guard the indexes
    // first - 1 to first + 2 used below.
    for (int i = 0; i < a.list->count() && first < 0; ++i)
        if (a.list->position(i) > attackAt) first = i;
    ASSERT_GE(first, 1);
    ASSERT_LT(first + 2, a.list->count());
    for (int i = 1; i < first; ++i)
        EXPECT_LT(a.list->strength(i), 0.7f) << "quiet noise, marker " << i;
    EXPECT_GT(a.list->strength(first), 0.7f);
    // The hold-off forces exactly zero, not merely a low value, so a single attack is not reported
    // again by the segments right after it.
    EXPECT_EQ(a.list->strength(first + 1), 0.0f);
    EXPECT_EQ(a.list->strength(first + 2), 0.0f);
}

TEST(OnsetAnalyzer, MarkersDoNotDependOnHowTheAudioIsCut) {
    const StereoSignal music = musicLike(120000, 4);
    Analysis pieces, whole;
    pieces.feed(music.left, music.right, 256);
    // One call brings more than fits in the buffer, so process() has to place markers while it is
    // still taking in frames.
    whole.feed(music.left, music.right, 120000); // more than the analysis buffer holds
    EXPECT_EQ(pieces.positions(), whole.positions());
    // Makes sure the equality above compared a long list and not just the marker at 0.
    ASSERT_GT(pieces.list->count(), 100);
}

// Rounding may tip a near tie of the correlation by a frame; the markers must not drift apart further.
TEST(OnsetAnalyzer, BothRoadsPlaceTheSameMarkers) {
    const StereoSignal music = musicLike(100000, 5);
    Analysis generic(DspRoad::Generic), sse(DspRoad::Sse);
    generic.feed(music.left, music.right);
    sse.feed(music.left, music.right);
    const std::vector<int> g = generic.positions(), s = sse.positions();
    // Must stop the test on a mismatch, because the loops below use one index for both lists.
    ASSERT_EQ(g.size(), s.size());
    int same = 0;
    for (size_t i = 0; i < g.size(); ++i) {
        EXPECT_LE(std::abs(g[i] - s[i]), 2) << i;
        same += g[i] == s[i] ? 1 : 0;
    }
    // Differences of one or two frames are tolerated for at most about a tenth of the markers;
    // with 200 markers, 180 must match exactly.
    EXPECT_GE(same, static_cast<int>(g.size() * 9 / 10));
    for (int i = 0; i < generic.list->count(); ++i)
        if (g[static_cast<size_t>(i)] == s[static_cast<size_t>(i)]) {
            EXPECT_NEAR(generic.list->strength(i), sse.list->strength(i), 1e-4) << i;
        }
}

TEST(OnsetAnalyzer, ResetRestartsTheStreamAtZero) {
    const StereoSignal music = musicLike(40000, 6);
    Analysis used, fresh;
    used.feed(music.left, music.right);
    ASSERT_EQ(used.analyzer->reset(), DSP_OK);
    // Resetting the analyser also rewrites the list it feeds, back to the single marker at 0.
    EXPECT_EQ(used.positions(), std::vector<int>{0});
    EXPECT_EQ(used.analyzer->bufferedFrames(), 0);
    // The same music must now give what an unused analyser gives, so nothing from the first pass
    // may linger.
    used.feed(music.left, music.right);
    fresh.feed(music.left, music.right);
    EXPECT_EQ(used.positions(), fresh.positions());
}

TEST(OnsetAnalyzer, GridMarkersFollowEvery1024Frames) {
    Analysis a;
    // Too short to place a marker, but it leaves audio buffered for the reset to drop. The grid
    // markers that follow need no audio at all.
    a.feedMono(std::vector<float>(3000, 0.1f));
    a.analyzer->reset();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.analyzer->addGridMarker(), DSP_OK);
    EXPECT_EQ(a.positions(), (std::vector<int>{0, 1024, 2048, 3072}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.list->strength(i), 0.0f);
}

TEST(OnsetAnalyzer, FinishPlacesMarkersUpToTheEndOfTheAudio) {
    Analysis a;
    a.feedMono(sineWave(5000, 100.0, 0.5f));
    // Of 5000 frames, the marker at 500 leaves 4500 and the one at 1000 leaves 4000, which is
    // below 4096, so placement stops until finish().
    EXPECT_EQ(a.list->count(), 3); // 0, 500, 1000 while 4096 frames were buffered
    ASSERT_EQ(a.analyzer->finish(), DSP_OK);
    EXPECT_LE(a.list->lastPosition(), 5000);
    EXPECT_GT(a.list->lastPosition(), 5000 - 1024);
    for (int i = 0; i + 1 < a.list->count(); ++i)
        EXPECT_GT(a.list->interval(i), 0);
}

TEST(OnsetAnalyzer, AFullListLeavesTheAnalyserRunning) {
    Analysis a(defaultDspRoad(), 4);
    a.feedMono(std::vector<float>(20000, 0.0f));
    EXPECT_EQ(a.list->count(), 4);
    // The analyser counts its own position, separate from the list. Here (20000 - 4096) / 512 is
    // 31 in whole numbers, plus 1 gives 32, so it stands at 16384 although the list ended at its
    // fourth marker.
    EXPECT_EQ(a.analyzer->lastMarker(), 512 * ((20000 - 4096) / 512 + 1));
}

TEST(OnsetAnalyzer, RefusesSettingsAndInputItDoesNotProvideFor) {
    MarkerList* list = nullptr;
    ASSERT_EQ(createMarkerList(&list), DSP_OK);
    DspPtr<MarkerList> owner(list);
    struct Args {
        MarkerList* list;
        int frameSize, hop, channels;
    };
    // Each row breaks one argument of the accepted set: a list, frame size 1024, hop 0 and two
    // channels.
    const Args bad[] = {{nullptr, 1024, 0, 2},
                        {list, 512, 0, 2},
                        {list, 1024, 256, 2},
                        {list, 1024, 0, 0},
                        {list, 1024, 0, 3}};
    for (const Args& b : bad) {
        OnsetAnalyzer* a = reinterpret_cast<OnsetAnalyzer*>(8);
        EXPECT_EQ(createOnsetAnalyzer(&a, b.list, b.frameSize, b.hop, b.channels), DSP_PARAM_OUT_OF_RANGE);
        EXPECT_EQ(a, nullptr);
    }
    // A successful creation would have put the marker at 0 here, so an empty list shows that
    // refusal happens before the list is touched.
    EXPECT_EQ(list->count(), 0);

    Analysis a;
    const float x[4] = {};
    const float* oneMissing[2] = {x, nullptr};
    EXPECT_EQ(a.analyzer->process(oneMissing, 4), DSP_PARAM_OUT_OF_RANGE);
    const float* both[2] = {x, x};
    EXPECT_EQ(a.analyzer->process(both, -1), DSP_PARAM_OUT_OF_RANGE);
    // With zero frames there is nothing to read, so a null channel array is accepted; with four
    // frames a single null channel is refused.
    EXPECT_EQ(a.analyzer->process(nullptr, 0), DSP_OK);
    EXPECT_EQ(a.analyzer->bufferedFrames(), 0);
}

} // namespace
