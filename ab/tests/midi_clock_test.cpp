#include "ab/src/MidiClockReceiver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A MIDI clock at a steady tempo against 441-frame blocks at 44100 Hz: the clocks of each block go in with
// their frame offsets and millisecond times, then the block's record is taken.
struct ClockDriver {
    explicit ClockDriver(MidiClockReceiver& receiver, double intervalMs)
        : r(receiver), intervalMs(intervalMs), nextClockFrame(static_cast<double>(frame) + 100) {}

    // extraClock: one more clock at offset 1 with the last clock's time, which moves only the count.
    const TimeInfo* block(bool withClocks = true, bool extraClock = false) {
        r.beginBlock(static_cast<int>(frame), kBlock);
        if (extraClock)
            r.clock(static_cast<int>(frame) + 1, kBlock, 1, static_cast<int>(clockMs - intervalMs));
        while (withClocks && nextClockFrame < static_cast<double>(frame + kBlock)) {
            const int offset = static_cast<int>(nextClockFrame - static_cast<double>(frame));
            r.clock(static_cast<int>(frame) + offset, kBlock, offset, static_cast<int>(clockMs));
            clockMs += intervalMs;
            nextClockFrame += intervalMs * 44.1;
        }
        frame += kBlock;
        return r.getTimeInfo();
    }
    void blocks(int count) {
        for (int i = 0; i < count; ++i)
            block();
    }

    static constexpr int kBlock = 441;
    MidiClockReceiver& r;
    int64_t frame = 44100;
    double clockMs = 1000;
    double intervalMs;
    double nextClockFrame;
};

constexpr int kInfoValid = TimeInfoPpqValid | TimeInfoTempoValid;

} // namespace

// Estimate 120, clocks 20 ms apart (125 per minute): r = 1.0417 keeps it searching at 0.7 x 120 + 0.3 x 125 =
// 121.5; the next clock (r = 1.0288) locks when its offset is not 0. The first clock only gives the time.
TEST(MidiClockReceiver, SearchesThenLocksWithinThreePercent) {
    for (int lockingOffset : {40, 0}) {
        MidiClockReceiver r;
        r.clock(1000, 441, 10, 5000);
        EXPECT_EQ(r.tempoEstimate(), 120);
        r.clock(1882, 441, 10, 5020);
        EXPECT_DOUBLE_EQ(r.tempoEstimate(), 121.5);
        EXPECT_FALSE(r.isLocked());
        r.clock(2764, 441, lockingOffset, 5040);
        EXPECT_EQ(r.isLocked(), lockingOffset != 0);
        EXPECT_DOUBLE_EQ(r.tempoEstimate(),
                         lockingOffset ? 0.99 * 121.5 + 0.01 * 125 : 0.7 * 121.5 + 0.3 * 125);
        EXPECT_EQ(r.clockCount(), 3);
    }
}

TEST(MidiClockReceiver, ClocksWithoutTimeOrWithTheSameTimeOnlyCount) {
    MidiClockReceiver r;
    r.clock(1000, 441, 10, 5000);
    r.clock(1882, 441, 10, 5020);
    r.clock(1900, 441, 20, 5020); // same millisecond
    EXPECT_EQ(r.clockCount(), 3);
    EXPECT_DOUBLE_EQ(r.tempoEstimate(), 121.5);
    r.clock(0, 441, 30, 9999); // sample time 0: nothing but the offset
    EXPECT_EQ(r.clockCount(), 3);
    EXPECT_DOUBLE_EQ(r.tempoEstimate(), 121.5);
}

TEST(MidiClockReceiver, LockedEstimateStaysBetweenThirtyAndTwoForty) {
    struct Case {
        double lockIntervalMs; // a steady clock to lock on
        double farIntervalMs;  // then clocks far off it
        double limit;
    };
    const Case cases[] = {{10, 8, 240}, {83, 125, 30}}; // 250 then 312.5, 30.1 then 20 per minute
    for (const Case& c : cases) {
        MidiClockReceiver r;
        ClockDriver steady(r, c.lockIntervalMs);
        for (int i = 0; i < 400 && !r.isLocked(); ++i)
            steady.block();
        ASSERT_TRUE(r.isLocked()) << c.limit;
        ClockDriver far(r, c.farIntervalMs);
        far.frame = steady.frame;
        far.clockMs = steady.clockMs;
        far.nextClockFrame = steady.nextClockFrame;
        int clocks = 0;
        while (clocks < 10) {
            const int before = r.clockCount();
            far.block();
            clocks += r.clockCount() - before;
            ASSERT_TRUE(r.isLocked());
            if (c.limit == 240)
                EXPECT_LE(r.tempoEstimate(), 240.0);
            else
                EXPECT_GE(r.tempoEstimate(), 30.0);
        }
    }
}

TEST(MidiClockReceiver, ElevenFarOffClocksUnlockAndForgetTheTempo) {
    MidiClockReceiver r;
    r.clock(1000, 441, 10, 5000);
    r.clock(1882, 441, 10, 5020);
    r.clock(2764, 441, 10, 5040);
    ASSERT_TRUE(r.isLocked());
    int ms = 5040;
    for (int i = 1; i <= 11; ++i) {
        ms += 40; // 62.5 per minute: half the estimate
        r.clock(3000 + i, 441, 10, ms);
        EXPECT_EQ(r.isLocked(), i <= 10) << i;
    }
    EXPECT_EQ(r.tempoEstimate(), 0);
    r.clock(5000, 441, 10, ms + 20); // searching from no estimate takes the clock's tempo
    EXPECT_DOUBLE_EQ(r.tempoEstimate(), 125);
}

TEST(MidiClockReceiver, TransportAndSongPosition) {
    MidiClockReceiver r;
    r.setSongPosition(0, (16 + 128) * 6); // 0xF2 with data 16, 1
    EXPECT_EQ(r.songPosition(), 864);
    EXPECT_EQ(r.clockCount(), 0); // not playing: the count stays
    r.start(0);
    EXPECT_EQ(r.clockCount(), 864);
    EXPECT_EQ(r.songPosition(), 0);
    EXPECT_TRUE(r.isPlaying());
    r.setSongPosition(0, 48);
    EXPECT_EQ(r.clockCount(), 48); // playing: the count moves too

    ClockDriver d(r, 20);
    const TimeInfo* info = nullptr;
    for (int i = 0; i < 10 && !r.isLocked(); ++i)
        info = d.block();
    ASSERT_TRUE(r.isLocked());
    EXPECT_EQ(info->flags, kInfoValid | TimeInfoPlaying | TimeInfoChanged);
    EXPECT_EQ(d.block()->flags, kInfoValid | TimeInfoPlaying);
    r.stop();
    EXPECT_EQ(d.block()->flags, kInfoValid | TimeInfoChanged);
    EXPECT_EQ(d.block()->flags, kInfoValid);
    r.continuePlay();
    EXPECT_FALSE(r.isLocked()); // searching again
    const TimeInfo* searching = d.block(false);
    EXPECT_EQ(searching->flags, 0);
    EXPECT_EQ(searching->samplePos, static_cast<double>(d.frame - ClockDriver::kBlock));
}

// Locked on a steady clock the position advances block by block from its own prediction; a clock position
// more than a tenth of a quarter note away makes it jump; a small difference bends the reported tempo
// instead.
TEST(MidiClockReceiver, PositionFollowsThePredictionAndTheClock) {
    MidiClockReceiver r;
    r.start(0);
    ClockDriver d(r, 20); // 125 per minute
    d.blocks(1000);
    ASSERT_TRUE(r.isLocked());
    const TimeInfo* info = d.block();
    double last = info->ppqPos;
    double lastTempo = info->tempo;
    for (int i = 0; i < 20; ++i) {
        info = d.block();
        // Each block starts where the last one's tempo carried the position.
        EXPECT_NEAR(info->ppqPos - last, 441.0 * lastTempo / (44100.0 * 60), 1e-9) << i;
        EXPECT_NEAR(info->tempo, 125, 1.0); // bent a little while the phase settles
        last = info->ppqPos;
        lastTempo = info->tempo;
    }
    // One clock more than the time says: a twenty-fourth of a quarter ahead, within a tenth.
    const double estimate = r.tempoEstimate();
    const TimeInfo* bent = d.block(true, true);
    EXPECT_NEAR(bent->ppqPos - last, 441.0 * lastTempo / (44100.0 * 60), 1e-9); // no jump
    EXPECT_GT(bent->tempo / estimate, 1.0 + 0.2222 * 0.03);
    EXPECT_LT(bent->tempo / estimate, 1.0 + 0.2222 * 0.055);

    // The song moved on by ten quarter notes: the position jumps to the clock's.
    const double before = bent->ppqPos;
    r.setSongPosition(0, r.clockCount() + 240);
    d.block();
    const TimeInfo* jumped = d.block(); // a clock has come in one of the two
    EXPECT_GT(jumped->ppqPos - before, 9.9);
    EXPECT_LT(jumped->ppqPos - before, 10.2);
}

TEST(MidiClockReceiver, LatencyMovesThePositionAhead) {
    MidiClockReceiver plain, late;
    late.setLatencyFrames(2646);
    ClockDriver a(plain, 20), b(late, 20);
    int locked = 0;
    for (int i = 0; i < 60; ++i) {
        const TimeInfo* x = a.block();
        const TimeInfo* y = b.block();
        if (!plain.isLocked()) continue;
        ++locked;
        // 2646 frames are tempo / 1000 quarter notes at 44100 Hz: 0.12 at 120 per minute (22050 frames each).
        EXPECT_NEAR(y->ppqPos - x->ppqPos, x->tempo / 1000.0, 1e-9);
    }
    EXPECT_GT(locked, 40);
}

TEST(MidiClockReceiver, RunningFarPastTheLastClockFallsBackToSearching) {
    MidiClockReceiver r;
    ClockDriver d(r, 20);
    d.blocks(40);
    ASSERT_TRUE(r.isLocked());
    int silentBlocks = 0;
    while (r.isLocked() && silentBlocks < 1000) {
        const TimeInfo* info = d.block(false);
        ++silentBlocks;
        if (!r.isLocked()) {
            EXPECT_EQ(info->flags, 0);
        }
    }
    // Two quarter notes at 125 per minute are 96 blocks of 10 ms.
    EXPECT_NEAR(silentBlocks, 97, 2);
    EXPECT_EQ(r.getTimeInfo()->flags, 0);
}
