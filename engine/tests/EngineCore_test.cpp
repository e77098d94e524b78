/*
 * Tests EngineCore on one thread: the core is never started, so read-ahead happens when a test
 * calls timerPass, at the time held in now. Deck A is opened directly by the fixture and gets its
 * audio from a MemorySource. The tests then compare the audio held, the gain or the title with
 * what the clock, track record and source should give.
 */
#include "collection/TextField.h"
#include "collection/Track.h"
#include "engine/EngineCore.h"
#include "gp/src/Common/FileType.h"
#include "engine/testing/MemorySource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// An engine core whose read-ahead clock the test sets, with deck A holding a 30 s memory track.
class EngineCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        initFileTypes();
        // The clock reads now at every call, so a test moves time by assigning to it.
        core = std::make_unique<EngineCore>([this] { return now; });
        DeckPlayer& deck = core->deck(0);
        deck.setSourceFactory([](TrackSourceKind, const Path&) {
            MemorySourceSpec spec = memorySpec(44100 * 30);
            spec.name = "Memory Source";
            return std::make_unique<MemorySource>(spec);
        });
        // Nothing else opens the deck here, because the core is not started.
        ASSERT_TRUE(deck.open());
    }
    void TearDown() override { core->deck(0).close(); }

    // Milliseconds of audio that deck A holds ahead of its start.
    double heldMs() const { return core->deck(0).sampleMemory().endBlock() * 1024 * 1000.0 / 44100.0; }

    // Declared before core so that it outlives the clock that reads it.
    uint32_t now = 0;
    std::unique_ptr<EngineCore> core;
};

// The clock jumps 10 s before the first pass, yet the pass may hold only 700 to 900 ms. Blocks of
// 1024 frames last about 23.2 ms, so that is 31 to 38 blocks. The pass 20 ms later must leave the
// amount exactly as it was, and the one 400 ms after that may add at most 900 ms.
TEST_F(EngineCoreTest, TheReadAheadAfterAStallCountsAtMostOneHundredMs) {
    ASSERT_TRUE(core->deck(0).load("C:\\t.wav", nullptr));
    now = 10000;
    core->timerPass();
    const double afterFirst = heldMs();
    EXPECT_GE(afterFirst, 700.0);
    EXPECT_LE(afterFirst, 900.0);

    now += 20; // too soon: nothing read
    core->timerPass();
    EXPECT_EQ(heldMs(), afterFirst);

    now += 400;
    core->timerPass();
    EXPECT_LE(heldMs() - afterFirst, 900.0);
}

// A deck that jumped wakes the timer, whose next pass reads however soon it comes; once only.
TEST_F(EngineCoreTest, AWakeReadsAheadAtOnce) {
    ASSERT_TRUE(core->deck(0).load("C:\\t.wav", nullptr));
    now = 10000;
    core->timerPass();
    const double afterFirst = heldMs();

    now += 5;
    core->wakeReadAhead();
    // Two wakes before a pass count as one: a single timerPass clears the pending state.
    core->wakeReadAhead();
    EXPECT_TRUE(core->readAheadWakePending());
    core->timerPass();
    EXPECT_FALSE(core->readAheadWakePending());
    const double afterWake = heldMs();
    EXPECT_GT(afterWake, afterFirst);

    now += 5; // too soon again without a wake
    core->timerPass();
    EXPECT_EQ(heldMs(), afterWake);
}

// The gain is 10^(dB / 20), so -6 dB gives 0.501187 and 3 dB gives 1.412538. An unmeasured
// perceived level falls back to the peak, and when both are unmeasured the deck's peakGain is
// used.
TEST_F(EngineCoreTest, AutoGainFallsBackFromPerceivedToPeakToTheDeck) {
    struct Case {
        float perceived;
        float peak;
        bool usePerceived;
        float expected; // < 0: the deck's own estimate
    };
    const Case cases[] = {
        {-6.0f, 3.0f, true, 0.501187f},
        {-6.0f, 3.0f, false, 1.412538f},
        {Track::unmeasuredDb, 3.0f, true, 1.412538f},
        {Track::unmeasuredDb, Track::unmeasuredDb, true, -1.0f},
    };
    for (const Case& c : cases) {
        auto* track = new Track;
        track->perceivedDb = c.perceived;
        track->peakDb = c.peak;
        // The null path hands over only the record, with nothing to load. The test keeps no use
        // count of its own, so the record must not be touched after unloadDeck.
        core->requestLoad(0, nullptr, 0, track, 0.0f, 0.0f, false, false);
        const float expected = c.expected < 0.0f ? core->deck(0).peakGain() : c.expected;
        EXPECT_NEAR(core->autoGainFactor(0, c.usePerceived), expected, 1e-4) << c.perceived << " " << c.peak;
    }
    core->unloadDeck(0);
    // With no track left, the deck's estimate applies even though the perceived level is asked
    // for.
    EXPECT_FLOAT_EQ(core->autoGainFactor(0, true), core->deck(0).peakGain());
}

// Without a track the title is the source's name; a track with no title gives its file name
// without folder and extension. The title is set after the hand-over, so deckTitle must read the
// record afresh, and 70 characters are cut to 63. Deck 7 does not exist and gives an empty string.
TEST_F(EngineCoreTest, TheDeckTitleComesFromTheTrackOrTheSource) {
    ASSERT_TRUE(core->deck(0).load("C:\\t.wav", nullptr));
    EXPECT_STREQ(core->deckTitle(0), "Memory Source");

    auto* track = new Track;
    track->file = "C:\\Music\\Some Song.mp3";
    core->requestLoad(0, nullptr, 0, track, 0.0f, 0.0f, false, false);
    EXPECT_STREQ(core->deckTitle(0), "Some Song");

    setFieldText(track->title, std::string(70, 'x'));
    EXPECT_EQ(std::string(core->deckTitle(0)), std::string(63, 'x'));
    EXPECT_STREQ(core->deckTitle(7), "");
    core->unloadDeck(0);
}

// Decks are numbered 0 to 2, so 3 and -1 are the nearest bad numbers on either side. A refused
// request must leave no load pending.
TEST_F(EngineCoreTest, BadDeckNumbersAreRefused) {
    EXPECT_EQ(core->requestLoad(3, "C:\\t.wav", 0, nullptr, 0.0f, 0.0f, false, false), 0);
    EXPECT_EQ(core->requestLoad(-1, "C:\\t.wav", 0, nullptr, 0.0f, 0.0f, false, false), 0);
    EXPECT_EQ(core->unloadDeck(3), 0);
    EXPECT_FALSE(core->isLoadPending());
    EXPECT_FALSE(core->isLoading(3));
}

} // namespace
