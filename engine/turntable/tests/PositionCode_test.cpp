#include "engine/turntable/CoarsePositionTable.h"
#include "engine/turntable/PositionCode.h"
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
            ASSERT_EQ(result.bits + result.found, latest) << "marker phase " << latest % 16;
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
