#include "collection/Loop.h"
#include "engine/deck/ScratchFilter.h"
#include "engine/testing/RenderedDeck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

CuePoint cueAt(double ms, const char* name = "Cue") {
    CuePoint cue;
    cue.position = ms;
    cue.setName(name);
    return cue;
}

class DeckCuesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(r.start()); }

    RenderedDeck r;
    DeckPlayer& deck = *r.deck;
};

TEST_F(DeckCuesTest, InsertKeepsTheSlotsSorted) {
    EXPECT_EQ(deck.insertCuePoint(cueAt(500.0, "b")), 0);
    EXPECT_EQ(deck.insertCuePoint(cueAt(100.0, "a")), 0);
    EXPECT_EQ(deck.insertCuePoint(cueAt(900.0, "c")), 2);
    // An equal position goes before the one already there.
    EXPECT_EQ(deck.insertCuePoint(cueAt(500.0, "b2")), 1);
    EXPECT_STREQ(deck.cuePoint(1).name, "b2");
    EXPECT_STREQ(deck.cuePoint(2).name, "b");
    EXPECT_EQ(deck.cuePoint(4).position, -1.0);

    deck.removeCuePoint(0);
    EXPECT_STREQ(deck.cuePoint(0).name, "b2");
    EXPECT_EQ(deck.cuePoint(9).position, -1.0);
    EXPECT_STREQ(deck.cuePoint(9).name, "Cue");
}

TEST_F(DeckCuesTest, FullListOfEarlierCuesTakesNothing) {
    for (int32_t i = 0; i < DeckPlayer::cueCount; ++i)
        deck.setCuePoint(i, cueAt(100.0 * i));
    EXPECT_EQ(deck.insertCuePoint(cueAt(5000.0, "late")), 0);
    for (int32_t i = 0; i < DeckPlayer::cueCount; ++i)
        EXPECT_EQ(deck.cuePoint(i).position, 100.0 * i);
    // A cue among them pushes the last one out.
    EXPECT_EQ(deck.insertCuePoint(cueAt(150.0)), 2);
    EXPECT_EQ(deck.cuePoint(9).position, 800.0);
}

TEST_F(DeckCuesTest, IndexesOutsideTheSlotsAreIgnored) {
    for (int32_t index : {-1, 10, 1 << 30}) {
        deck.setCuePoint(index, cueAt(10.0));
        deck.setLoop(index, Loop{1.0, 2.0, 3});
        deck.removeCuePoint(index);
        deck.jumpToCue(index, 0.0);
        EXPECT_EQ(deck.cuePoint(index).position, -1.0);
        EXPECT_EQ(deck.loop(index).start, -1.0);
    }
    EXPECT_EQ(deck.findCueByType(CueTypeCue), 0);
    EXPECT_EQ(deck.findCueByType(CueTypeLoadPoint), -1);
    EXPECT_EQ(deck.positionMs(false, 0), 0.0);
}

TEST_F(DeckCuesTest, CueJumpsAndTheMainCue) {
    deck.setCuePoint(0, cueAt(0.0));
    deck.jumpToCue(0, 250.0);
    EXPECT_DOUBLE_EQ(deck.positionMs(false, 0), 250.0);
    deck.jumpToCue(1, 0.0); // unset: nothing
    EXPECT_DOUBLE_EQ(deck.positionMs(false, 0), 250.0);
    deck.jumpToCue(0, -100.0);
    EXPECT_DOUBLE_EQ(deck.positionMs(false, 0), 0.0);

    deck.seekMs(1234.0);
    deck.setMainCue();
    EXPECT_DOUBLE_EQ(deck.mainCue().position, 1234.0);
    deck.seekMs(3000.0);
    deck.jumpToMainCue(6.0);
    EXPECT_DOUBLE_EQ(deck.positionMs(false, 0), 1240.0);

    deck.unload();
    EXPECT_EQ(deck.mainCue().position, -1.0);
    EXPECT_EQ(deck.cuePoint(0).position, -1.0);
    EXPECT_EQ(deck.activeLoop().start, -1.0);
}

// The load point read without the cue lock is the lowest load-point slot's position after every change of
// the slots, and none after an unload.
TEST_F(DeckCuesTest, TheLoadPointFollowsTheSlots) {
    auto loadPointAt = [](double ms) {
        CuePoint cue = cueAt(ms, "Load");
        cue.type = CueTypeLoadPoint;
        return cue;
    };
    EXPECT_LT(deck.loadPointMs(), 0.0);
    deck.setCuePoint(4, loadPointAt(8000.0));
    EXPECT_EQ(deck.loadPointMs(), 8000.0);
    deck.setCuePoint(2, loadPointAt(6000.0));
    EXPECT_EQ(deck.loadPointMs(), 6000.0) << "the lowest slot counts";
    deck.setCuePoint(2, cueAt(6000.0));
    EXPECT_EQ(deck.loadPointMs(), 8000.0);
    // Inserting before it moves it one slot on; removing it leaves the next one, if any.
    deck.setCuePoint(0, cueAt(100.0));
    EXPECT_EQ(deck.insertCuePoint(loadPointAt(50.0)), 0);
    EXPECT_EQ(deck.loadPointMs(), 50.0);
    deck.removeCuePoint(0);
    EXPECT_EQ(deck.loadPointMs(), 8000.0);
    deck.removeCuePoint(deck.findCueByType(CueTypeLoadPoint));
    EXPECT_LT(deck.loadPointMs(), 0.0);
    deck.setCuePoint(9, loadPointAt(700.0));
    deck.unload();
    EXPECT_LT(deck.loadPointMs(), 0.0);
}

TEST(LoopSpanTest, ContainsWithThreeMillisecondsOfSlack) {
    Loop loop{1000.0, 2000.0, -1};
    EXPECT_TRUE(loop.contains(1002.9));
    EXPECT_TRUE(loop.contains(997.0));
    EXPECT_FALSE(loop.contains(996.9));
    EXPECT_TRUE(loop.contains(2003.0));
    EXPECT_FALSE(loop.contains(2003.1));
    EXPECT_FALSE(Loop{}.contains(-1.0));
}

TEST_F(DeckCuesTest, LoopsAreKeptAsGiven) {
    deck.setLoop(3, Loop{100.0, 200.0, 4});
    deck.setActiveLoop(deck.loop(3));
    EXPECT_EQ(deck.activeLoop().end, 200.0);
    EXPECT_EQ(deck.activeLoop().repeats, 4);
}

// Out of scratch mode the filter lets the speed change by at most 0.016 a period, except right after play
// or pause.
TEST(ScratchFilterTest, SlewLimitAndResync) {
    ScratchFilter filter;
    filter.requestResync();
    EXPECT_FLOAT_EQ(filter.update(1.0f), 1.0f);
    int periods = 0;
    while (filter.update(1.2f) < 1.2f && periods < 100)
        ++periods;
    EXPECT_EQ(periods + 1, 13);
    filter.requestResync();
    EXPECT_EQ(filter.update(0.0f), 0.0f);
}

// Entering scratch mode at speed 1.0 without moves: the music runs on a little, comes back to where
// scratching began, overshoots slightly and settles there.
TEST(ScratchFilterTest, EnteringScratchModeSettlesWhereItBegan) {
    ScratchFilter filter;
    filter.requestResync();
    filter.update(1.0f);
    filter.setActive(true);
    float first = filter.update(1.0f);
    EXPECT_NEAR(first, 0.7556f, 0.0005f);
    float lowest = first;
    float peak = 0.0f;
    float travelled = 0.0f;
    float lowestTravel = 0.0f;
    for (int i = 0; i < 200; ++i) {
        float speed = i == 0 ? first : filter.update(0.0f);
        travelled += speed * ScratchFilter::followGain;
        lowest = std::min(lowest, speed);
        peak = std::max(peak, filter.follow());
        lowestTravel = std::min(lowestTravel, filter.follow());
    }
    EXPECT_NEAR(peak, 3.90f, 0.05f);
    EXPECT_NEAR(lowest, -0.17f, 0.015f);
    EXPECT_NEAR(lowestTravel, -0.155f, 0.02f);
    EXPECT_NEAR(filter.follow(), 0.0f, 1e-3f);
    EXPECT_NEAR(travelled, filter.follow(), 1e-3f);
}

TEST(ScratchFilterTest, TargetMovesHalfAUnitPerStepWithLimitedVelocity) {
    ScratchFilter filter;
    filter.setActive(true);
    filter.setTarget(2);
    filter.update(0.0f);
    EXPECT_NEAR(filter.position(), 0.048374906f, 1e-7f);
    filter.setTarget(100000);
    filter.update(0.0f);
    EXPECT_NEAR(filter.position(), 0.048374906f + ScratchFilter::velocityLimit, 1e-4f);
    // The position stops on the target instead of passing it.
    ScratchFilter near;
    near.setActive(true);
    near.setTarget(-1);
    for (int i = 0; i < 1000; ++i)
        near.update(0.0f);
    EXPECT_FLOAT_EQ(near.position(), -0.5f);
}

TEST_F(DeckCuesTest, ScratchModeFollowsTheScratchMoves) {
    deck.setScratchMode(1);
    // Two control units a move: one unit of scratch position, 66.15 frames of audio.
    for (int i = 0; i < 400; ++i) {
        deck.setScratchValue(i < 100 ? 2 : 0);
        r.render();
    }
    EXPECT_NEAR(r.playFrame(), 100 * 128 / ScratchFilter::followGain, 20.0);
    deck.setScratchMode(0);
    deck.play();
    r.render();
    EXPECT_FLOAT_EQ(deck.speed(), 1.0f);
}

} // namespace
