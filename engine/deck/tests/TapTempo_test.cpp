#include "engine/deck/TapTempo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Taps at given clock values; the results of each tap.
struct TapCase {
    const char* name;
    std::vector<uint32_t> times;
    std::vector<int32_t> results;
    float bpm;
    int32_t count;
};

class TapTempoTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapTempoTest, TapsGiveResultsAndBpm) {
    const TapCase& c = GetParam();
    uint32_t now = 0;
    TapTempo tempo([&] { return now; });
    std::vector<int32_t> results;
    for (uint32_t t : c.times) {
        now = t;
        results.push_back(tempo.tap());
    }
    EXPECT_EQ(results, c.results);
    EXPECT_FLOAT_EQ(tempo.bpm(), c.bpm);
    EXPECT_EQ(tempo.count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TapTempoTest,
    ::testing::Values(TapCase{"Steady", {1000, 1500, 2000, 2500}, {1, 1, 1, 1}, 120.0f, 3},
                      TapCase{"TooSlow", {1000, 2300}, {1, -1}, 0.0f, 1},
                      TapCase{"TooFast", {1000, 1200}, {1, -1}, 0.0f, 1},
                      // Off the 500 ms mean: ignored, and the next interval counts from the ignored tap.
                      TapCase{"OffTheMean", {0, 500, 1000, 1800, 2300}, {1, 1, 1, 0, 1}, 120.0f, 3},
                      TapCase{"FarOffTheMean", {0, 500, 1000, 2100}, {1, 1, 1, -1}, 120.0f, 3},
                      // The clock wraps between taps.
                      TapCase{"ClockWrap", {0xFFFFFF00u, 0xFFFFFF00u + 600}, {1, 1}, 100.0f, 1}),
    [](const auto& info) { return info.param.name; });

TEST(TapTempoAverageTest, OldIntervalsLeaveTheMeanButNotTheAverage) {
    uint32_t now = 0;
    TapTempo tempo([&] { return now; });
    tempo.tap();
    now += 400;
    tempo.tap();
    for (int i = 0; i < 48; ++i) {
        now += 500;
        ASSERT_EQ(tempo.tap(), 1);
    }
    // 49 intervals: the 400 ms one has left the 48 stored, not the sum.
    EXPECT_EQ(tempo.stored(), 48);
    EXPECT_FLOAT_EQ(tempo.bpm(), 120.0f);
    EXPECT_NEAR(tempo.averageBpm(), 60000.0 * 49 / (400 + 48 * 500), 1e-3);
}

TEST(TapTempoAverageTest, DeviationIsTheRelativeErrorOfTheMean) {
    uint32_t now = 0;
    TapTempo tempo([&] { return now; });
    for (uint32_t d : {0u, 500u, 510u, 490u}) {
        now += d;
        tempo.tap();
    }
    // S = 200 over three intervals of mean 500: 50 × sqrt(200 / 6) / 500.
    EXPECT_NEAR(tempo.deviation(), 0.57735, 1e-4);
    tempo.reset();
    EXPECT_EQ(tempo.count(), -1);
    EXPECT_EQ(tempo.averageBpm(), 0.0f);
    EXPECT_EQ(tempo.deviation(), -1.0f);
}

} // namespace
