/*
 * Checks how a deck turns a stored, detected or tapped BPM into an effective tempo, and how sync,
 * the beat grid and the stretcher use it. The stored BPM goes through the range folding and
 * optional rounding, and the tempo ratio, or the key ratio under time stretch, then scales it to
 * what is heard. Most deck tests only set values and read them back without rendering. Taps are
 * timed by a clock the fixture moves by hand, so their intervals are exact.
 */
#include "engine/deck/BpmRange.h"
#include "engine/testing/RenderedDeck.h"

#include <gtest/gtest.h>

namespace {

TEST(BpmRangeTest, ModesFoldTheBpmTowardsTheBase) {
    struct Case {
        int32_t mode;
        float base;
        float bpm;
        float folded;
    };
    // Octave doubles or halves: 70 becomes 140 and 300 becomes 150, while 201 is still accepted
    // for base 100. Triplet takes 170 * 2/3 = 113.33. Nearest tries several ratios: for base 120,
    // 90 * 4/3 = 120 and 100 * 5/4 = 125. A base of 1, a BPM of 0.5 and the unknown mode 7 leave
    // the value as it is.
    const Case cases[] = {
        {BpmRangeOctave, 100.0f, 70.0f, 140.0f},   {BpmRangeOctave, 100.0f, 300.0f, 150.0f},
        {BpmRangeOctave, 100.0f, 201.0f, 201.0f},  {BpmRangeTriplet, 100.0f, 170.0f, 113.33334f},
        {BpmRangeNearest, 120.0f, 90.0f, 120.0f},  {BpmRangeNearest, 120.0f, 100.0f, 125.0f},
        {BpmRangeNone, 120.0f, 90.0f, 90.0f},      {BpmRangeOctave, 1.0f, 70.0f, 70.0f},
        {BpmRangeOctave, 100.0f, 0.5f, 0.5f},      {7, 100.0f, 70.0f, 70.0f},
        {BpmRangeNearest, 100.0f, 100.0f, 100.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(applyBpmRange(c.mode, c.bpm, c.base), c.folded, 0.01f)
            << "mode " << c.mode << " base " << c.base << " bpm " << c.bpm;
    // A huge or endless value folds without hanging.
    float folded = applyBpmRange(BpmRangeOctave, 1e30f, 100.0f);
    EXPECT_GE(folded, 100.0f);
    EXPECT_LE(folded, 201.0f);
    EXPECT_EQ(applyBpmRange(BpmRangeOctave, INFINITY, 100.0f), INFINITY);
}

class DeckTempoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.start()); }

    // Milliseconds as the deck sees them. Declared before the deck because the deck's clock reads
    // it, and members are initialised in this order.
    uint32_t now = 1000;
    RenderedDeck r{memorySpec(44100 * 8), [this] { return now; }};
    DeckPlayer& deck = *r.deck;
};

TEST_F(DeckTempoTest, StoredBpmIsRangedAndRounded) {
    deck.setBpm(127.5f, 0.8f);
    EXPECT_FLOAT_EQ(deck.effectiveBpm(), 127.5f);
    deck.setRoundBpm(true);
    EXPECT_FLOAT_EQ(deck.effectiveBpm(), 128.0f);
    // Rounding goes to the nearest whole BPM, with a half going up: 127.5 gave 128, 127.49 gives
    // 127.
    deck.setBpm(127.49f, 0.8f);
    EXPECT_FLOAT_EQ(deck.effectiveBpm(), 127.0f);
    deck.setRoundBpm(false);
    deck.setBpm(70.0f, 0.8f);
    deck.setBpmRange(BpmRangeOctave, 100.0f);
    EXPECT_FLOAT_EQ(deck.effectiveBpm(), 140.0f);
    EXPECT_FLOAT_EQ(deck.bpmQuality(), 0.8f);
    // Without a stored quality the (empty) detection takes over.
    deck.setBpm(120.0f, 0.0f);
    EXPECT_EQ(deck.effectiveBpm(), 0.0f);
}

TEST_F(DeckTempoTest, SyncStaysWithinTheTempoRange) {
    deck.setBpm(100.0f, 1.0f);
    // Reaching 200 from 100 needs a ratio of 2, which is cut to 1.35. Sync still returns true,
    // although the deck ends at 135 BPM.
    EXPECT_TRUE(deck.syncTo(200.0f));
    EXPECT_FLOAT_EQ(deck.tempoRatio(), 1.35f);
    EXPECT_FLOAT_EQ(deck.currentBpm(), 135.0f);
    EXPECT_TRUE(deck.syncTo(110.0f));
    EXPECT_FLOAT_EQ(deck.tempoRatio(), 1.1f);
    EXPECT_FALSE(deck.syncTo(0.0f));
    EXPECT_FALSE(deck.syncTo(-5.0f));

    // With time stretch the key makes up the tempo: the resampling speed stays.
    deck.setTempoRatio(1.0f);
    // Under time stretch the music moves at tempo ratio / key ratio, so 125 / 100 = 1.25 is
    // reached with a key ratio of 1 / 1.25 = 0.8.
    deck.setTimeStretchOn(true);
    EXPECT_TRUE(deck.syncTo(125.0f));
    EXPECT_FLOAT_EQ(deck.keyRatio(), 0.8f);
    EXPECT_FLOAT_EQ(deck.tempoRatio(), 1.0f);
    EXPECT_FLOAT_EQ(deck.netTempo(), 1.25f);
    EXPECT_FLOAT_EQ(deck.currentBpm(), 125.0f);

    // With neither a stored nor a detected BPM there is nothing to scale, so sync refuses.
    deck.setBpm(0.0f, 0.0f);
    EXPECT_FALSE(deck.syncTo(120.0f));
}

TEST_F(DeckTempoTest, KeyRatioIsLimited) {
    // The kept range is 0.25 to 2.5, and NaN falls back to the neutral 1.0.
    for (auto [asked, kept] : {std::pair{0.1f, 0.25f}, {3.0f, 2.5f}, {1.2f, 1.2f}, {NAN, 1.0f}}) {
        deck.setKeyRatio(asked);
        EXPECT_FLOAT_EQ(deck.keyRatio(), kept) << asked;
    }
}

TEST_F(DeckTempoTest, BeatGridFollowsTheAnchor) {
    CuePoint anchor;
    anchor.type = CueTypeBeatAnchor;
    anchor.position = 1000.0;
    deck.setCuePoint(0, anchor);
    deck.setBpm(120.0f, 1.0f);
    struct Case {
        double ms;
        double next;
    };
    // At 120 BPM a beat lasts 500 ms. The next beat is strictly later, so 1000 gives 1500. The
    // grid also runs back before the anchor, and a negative time counts as 0, so -30 gives 500 and
    // not 0.
    for (Case c : {Case{1000.0, 1500.0}, {999.0, 1000.0}, {0.0, 500.0}, {-30.0, 500.0}, {7250.0, 7500.0}})
        EXPECT_DOUBLE_EQ(deck.nextBeatMs(c.ms), c.next) << c.ms;

    // The phase is measured in beats from the nearest beat: 125 / 500 = 0.25 after one, while 1375
    // is 125 ms before the beat at 1500, hence -0.25.
    deck.seekMs(1125.0);
    EXPECT_FLOAT_EQ(deck.beatPhase(), 0.25f);
    deck.seekMs(1375.0);
    EXPECT_FLOAT_EQ(deck.beatPhase(), -0.25f);

    // A later anchor takes over once it is within a beat.
    anchor.position = 3100.0;
    deck.setCuePoint(1, anchor);
    EXPECT_DOUBLE_EQ(deck.nextBeatMs(2000.0), 2500.0);
    // The anchor at 3100 is 400 ms away, less than a beat, so it replaces the first grid's beat at
    // 3000. From 2000 it was 1100 ms away and didn't count yet.
    EXPECT_DOUBLE_EQ(deck.nextBeatMs(2700.0), 3100.0);
    EXPECT_DOUBLE_EQ(deck.nextBeatMs(3200.0), 3600.0);

    // Too weak a BPM: the next bass onset decides.
    deck.setBpm(120.0f, 0.01f);
    uint32_t onset = uint32_t(deck.msToFrames(1000.0));
    // The variable goes in as the frame to search from and comes back as the onset.
    deck.beatDetector().nextOnset(0, &onset);
    EXPECT_DOUBLE_EQ(deck.nextBeatMs(1000.0), deck.framesToMs(int32_t(onset)));
}

TEST_F(DeckTempoTest, EightTapsSetTheTracksOwnBpm) {
    deck.setBpm(100.0f, 0.5f);
    deck.setTempoRatio(1.25f);
    float deviation = 0.0f;
    int32_t count = -2;
    // Nine taps make eight intervals of 500 ms, which is 120 BPM as heard. The deck runs at 1.25,
    // so the track's own BPM is 120 / 1.25 = 96.
    for (int i = 0; i < 9; ++i) {
        count = deck.tap(&deviation);
        now += 500;
    }
    EXPECT_EQ(count, 8);
    EXPECT_FLOAT_EQ(deck.effectiveBpm(), 96.0f);
    EXPECT_FLOAT_EQ(deck.bpmQuality(), 1.0f);
    EXPECT_EQ(deviation, 0.0f);
    EXPECT_EQ(deck.bpmRangeMode(), BpmRangeNone);
    // Reading the result clears it, so the second call gives 0.
    EXPECT_EQ(deck.takeTapResult(), 1);
    EXPECT_EQ(deck.takeTapResult(), 0);
}

TEST_F(DeckTempoTest, RejectedTapRestoresTheSavedBpm) {
    deck.setBpm(100.0f, 0.5f);
    float deviation = 0.0f;
    for (int i = 0; i < 3; ++i) {
        deck.tap(&deviation);
        now += 500;
    }
    deck.setBpm(50.0f, 0.2f); // as if the taps had moved it
    deck.setTempoRatio(2.5f);
    // A rejected tap returns -1, sets the deviation to -1 and brings back the BPM and quality from
    // before the first tap, 100 at 0.5, not the 50 at 0.2 set in between.
    EXPECT_EQ(deck.tap(&deviation), -1);
    EXPECT_EQ(deviation, -1.0f);
    EXPECT_FLOAT_EQ(deck.effectiveBpm(), 100.0f);
    EXPECT_FLOAT_EQ(deck.bpmQuality(), 0.5f);
    EXPECT_EQ(deck.bpmRangeMode(), BpmRangeNone);
}

TEST_F(DeckTempoTest, StretcherChangeWhileStretchingIsAJump) {
    deck.setTimeStretchOn(true);
    deck.play();
    // Twelve periods first, so that the change meets a stretcher already running.
    r.render(12);
    int32_t before = r.playFrame();
    deck.setStretchQuality(false, false);
    r.render();
    // The jump folds the position error into the read position; the music plays on from where it was.
    EXPECT_NEAR(r.playFrame(), before + 128, 4);
}

} // namespace
