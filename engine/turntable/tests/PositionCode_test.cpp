#include "engine/turntable/CoarsePositionTable.h"
#include "engine/turntable/PositionCode.h"
#include "engine/turntable/TimecodeJumpGuard.h"
#include "engine/turntable/TimecodeLookup.h"
#include "engine/turntable/TimecodeRecord.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PositionCodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        code = std::make_unique<PositionCode>(PositionCode::kTaps, PositionCode::kSeed, PositionCode::kBits);
    }
    static void TearDownTestSuite() { code.reset(); }

    // Plays the record forwards from extremum `from` up to `latest` into fresh rings (channel 1 leads), and
    // looks the position up as the decoder does after channel 0's latest bit.
    static bool readForwards(int64_t from, int64_t latest, TimecodeLookup& result) {
        const TimecodeRecord record(*code);
        TimecodeBitRing fine, frames;
        TimecodeFrameMarker marker;
        for (int64_t n = from; n <= latest; ++n) {
            frames.push(1.0f, record.bit(1, n));
            marker.onBit(1.0f, record.bit(1, n), frames);
            fine.push(1.0f, record.bit(0, n));
        }
        return lookUpTimecode(*code, fine, frames, marker, 1.0f, result);
    }

    // The same backwards: from extremum `from` down to `latest`, channel 0 first.
    static bool readBackwards(int64_t from, int64_t latest, TimecodeLookup& result) {
        const TimecodeRecord record(*code);
        TimecodeBitRing fine, frames;
        TimecodeFrameMarker marker;
        marker.reset(-1.0f);
        for (int64_t n = from; n >= latest; --n) {
            fine.push(-1.0f, record.bit(0, n));
            frames.push(-1.0f, record.bit(1, n));
            marker.onBit(-1.0f, record.bit(1, n), frames);
        }
        return lookUpTimecode(*code, fine, frames, marker, -1.0f, result);
    }

    static std::unique_ptr<PositionCode> code;
};

std::unique_ptr<PositionCode> PositionCodeTest::code;

} // namespace

TEST_F(PositionCodeTest, TableWordsAreRegisterStatesOneWordApart) {
    ASSERT_EQ(code->tableSize(), 103501);
    PositionCode reg(PositionCode::kTaps, PositionCode::kSeed, 0);
    reg.setRegisterState(PositionCode::kSeed);
    for (int i = 0; i < 10; ++i)
        reg.step();
    for (int32_t k = 0; k < 2000; ++k) {
        ASSERT_EQ(code->tableWord(k), reg.registerState()) << "word " << k;
        for (int i = 0; i < 32; ++i)
            reg.step();
    }
}

TEST_F(PositionCodeTest, SequenceFollowsTheTwentyTwoStageRecurrence) {
    // s[n] = s[n-1] xor s[n-22], read most significant bit first through the words.
    for (int64_t j = 22; j < 200000; ++j)
        ASSERT_EQ(code->codeBit(j), code->codeBit(j - 1) ^ code->codeBit(j - 22)) << "bit " << j;
    EXPECT_EQ(code->codeBit(-1), 0);
    EXPECT_EQ(code->codeBit(int64_t{103501} * 32), 0);
}

TEST(CoarsePositionTable, RanksTheCodesWithoutAMarker) {
    const auto& table = coarsePositionTable();
    int32_t next = 0;
    for (int32_t v = 0; v < 4096; ++v) {
        if (table[v] < 0) continue;
        ASSERT_EQ(table[v], next++) << "code " << v;
        ASSERT_EQ(coarseCodeForIndex(table[v]), v);
    }
    EXPECT_EQ(next, 2031);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[14], -1);
    EXPECT_EQ(table[15], 14);
    EXPECT_EQ(table[4095], 2030);
    EXPECT_EQ(table[0b011101000000], -1);
    EXPECT_EQ(coarseCodeForIndex(-1), -1);
    EXPECT_EQ(coarseCodeForIndex(2031), -1);
}

// Every marker phase (16 consecutive bits) at points spread over the whole readable record: the lookup
// yields the latest bit's place on the record.
TEST_F(PositionCodeTest, FindsEveryPlaceOfTheRecord) {
    const int64_t first = TimecodeRecord::kFirstCodeExtremum + 40;
    const int64_t last = TimecodeRecord::kFirstCodeExtremum + 3193000;
    for (int64_t base = first; base < last; base += 25013) {
        for (int64_t latest = base; latest < base + 16; ++latest) {
            TimecodeLookup result;
            ASSERT_TRUE(readForwards(latest - 39, latest, result)) << latest;
            ASSERT_GE(result.coarse, 0) << latest;
            ASSERT_EQ(result.place(1.0f), latest) << "marker phase " << latest % 16;
        }
    }
}

// Backwards the latest bit read is the earliest on the record; the place is still the needle's.
TEST_F(PositionCodeTest, FindsPlacesReadingBackwards) {
    for (const int64_t base : {int64_t{1000}, int64_t{777777}, int64_t{2500001}}) {
        for (int64_t latest = base; latest < base + 16; ++latest) {
            TimecodeLookup result;
            ASSERT_TRUE(readBackwards(latest + 39, latest, result)) << latest;
            ASSERT_GE(result.found, 0) << "marker phase " << latest % 16;
            EXPECT_EQ(result.place(-1.0f), latest) << "marker phase " << latest % 16;
        }
    }
}

// Right after the rings start, 23 bits of channel 0 are enough at every phase of the frames: a frame whose
// first code bits came before the ring is searched for each way they could read.
TEST_F(PositionCodeTest, TwentyThreeBitsFindThePlaceAtEveryFramePhase) {
    for (const int64_t base : {int64_t{5003}, int64_t{1234567}}) {
        for (int64_t latest = base; latest < base + 16; ++latest) {
            TimecodeLookup result;
            ASSERT_TRUE(readForwards(latest - 22, latest, result)) << latest;
            ASSERT_GE(result.found, 0) << "marker phase " << latest % 16;
            EXPECT_EQ(result.place(1.0f), latest) << "marker phase " << latest % 16;
        }
    }
}

TEST_F(PositionCodeTest, ReportsTheFirstCodeBitAtTheLead) {
    // The earliest place that can be read is the first code bit with 31 bits behind it.
    const int64_t latest = TimecodeRecord::kFirstCodeExtremum + 30;
    TimecodeLookup result;
    ASSERT_TRUE(readForwards(TimecodeRecord::kFirstCodeExtremum, latest, result));
    EXPECT_EQ(result.bits + result.found, 30 + PositionCode::kLatestBitLead); // code bit 30
}

TEST_F(PositionCodeTest, TwentyTwoBitsGiveNoLookup) {
    TimecodeLookup result;
    EXPECT_FALSE(readForwards(499979, 500000, result));
    EXPECT_TRUE(readForwards(499978, 500000, result));
}

TEST_F(PositionCodeTest, WrongWindowOrMarkerCodeFails) {
    const uint32_t word = code->tableWord(5000);
    EXPECT_EQ(code->find(static_cast<int32_t>(word), 31, 2000, 0), -1);
    EXPECT_EQ(code->find(static_cast<int32_t>(word), 31, -1, 0), -1);
    EXPECT_EQ(code->windowCuts(), 0u);
}

// Reads one after another (place, the decoder's travel in frames, the channel-0 bit count) and whether each
// one is let through.
TEST(TimecodeJumpGuard, LetsAJumpThroughOnlyWhenALaterReadAgrees) {
    constexpr double bit = 18.375;
    struct Read {
        double place;
        double travel;
        int64_t bit;
        bool delivered;
    } const reads[] = {
        {1000, 0 * bit, 0, false},   // nothing expected yet
        {1000, 0 * bit, 0, false},   // the same read again: no new bit seen
        {1001, 1 * bit, 1, true},    // one bit on, the same place moved on
        {1002, 2 * bit, 2, true},    // where it was expected
        {5000, 3 * bit, 3, false},   // a jump
        {1004, 4 * bit, 4, true},    // back where it was expected: the jump was not confirmed
        {7000, 5 * bit, 5, false},   // another jump...
        {9000, 6 * bit, 6, false},   // ...replaced by a third
        {9001, 7 * bit, 7, true},    // which the next read confirms
        {8999, 5 * bit, 8, true},    // the record turned: the expected place went back with it
        {8999.5, 5 * bit, 9, true},  // within two bits
        {9002.5, 5 * bit, 10, false} // not within two bits
    };
    TimecodeJumpGuard guard;
    int step = 0;
    for (const Read& r : reads) {
        EXPECT_EQ(guard.accept(r.place, r.travel, r.bit), r.delivered) << "read " << step;
        ++step;
    }
    guard.forget();
    EXPECT_FALSE(guard.knowsPlace());
    EXPECT_FALSE(guard.accept(9003, 5 * bit, 11));
}
