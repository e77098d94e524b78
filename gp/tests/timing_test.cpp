/*
 * Checks tick conversion, the 32-bit tick difference, the stopwatch and the sleep call. The
 * conversion and difference tests work on fixed numbers. The stopwatch test runs on a fake clock:
 * the fixture installs a function that returns a shared nanosecond count, and the test moves that
 * count between start and stop. The last test uses the real counter, so the fixture must put the
 * default source back when it ends.
 */
#include "gp/src/Common/Stopwatch.h"
#include "gp/src/Common/Timing.h"
#include "platform/clock/MonotonicClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>

namespace {

TEST(Timing, TicksToMilliseconds) {
    const int64_t f = tickFrequency();
    ASSERT_EQ(f, 1000000);
    const int64_t maxTicks = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t ticks;
        int64_t ms;
    };
    // The division drops the fraction toward zero, so 999 ticks give 0 and -1500 give -1 rather
    // than -2.
    const Case cases[] = {
        {0, 0},
        {f, 1000},
        {f - 1, 999},
        {999, 0},
        {1000, 1},
        {-1500, -1},
        {f * 86400 * 400, 1000LL * 86400 * 400},         // 400 days of uptime
        {9223372036854775LL * 1000, 9223372036854775LL}, // beyond where ticks × 1000 overflows
        {maxTicks, maxTicks / 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ticksToMilliseconds(c.ticks), c.ms) << c.ticks;
}

TEST(Timing, TickDifferenceIsTheLowThirtyTwoBits) {
    struct Case {
        int64_t start;
        int64_t end;
        int32_t difference;
    };
    // Whole multiples of 2^32 must drop out. From 0 to 3 * wrap - 1 the low 32 bits are all ones,
    // which is -1 as a signed number.
    const int64_t wrap = int64_t(1) << 32;
    const Case cases[] = {
        {0, 5, 5},
        {100, 40, -60},
        {wrap - 2, wrap + 3, 5},
        {0, wrap + 7, 7},
        {0, 3 * wrap - 1, -1},
        {wrap * 1000 + 10, wrap * 1000 + 0x7fffffff + 10, 0x7fffffff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickDifference(c.start, c.end), c.difference) << c.start << " " << c.end;
}

std::atomic<uint64_t> fakeNanoseconds{0};
uint64_t fakeClock() {
    return fakeNanoseconds.load();
}

class FakeClockTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setClockSource(&fakeClock); }
    void TearDown() override { platform::setClockSource(nullptr); }
};

TEST_F(FakeClockTest, StopwatchReadsTheCounter) {
    Stopwatch watch;
    EXPECT_EQ(watch.startReading(), 0);
    EXPECT_EQ(watch.stopReading(), 0);
    // 300 days in, so that the readings are far past 2^32 ticks.
    const uint64_t base = 300ull * 86400 * 1000000000;
    fakeNanoseconds = base;
    EXPECT_EQ(watch.start(), int64_t(base / 1000));
    fakeNanoseconds = base + 2500000; // 2.5 ms later
    EXPECT_EQ(watch.stop(), int64_t(base / 1000) + 2500);
    EXPECT_EQ(tickDifference(watch.startReading(), watch.stopReading()), 2500);
    // The base is a whole number of milliseconds, so the added 2.5 ms come out as 2.
    EXPECT_EQ(ticksToMilliseconds(watch.stopReading()), int64_t(base / 1000000) + 2);
}

TEST(Timing, RealCounterNeverGoesBackAndSleepingTakesTime) {
    const int64_t before = readTickCounter();
    sleepMilliseconds(0);
    sleepMilliseconds(20);
    const int64_t after = readTickCounter();
    EXPECT_GE(ticksToMilliseconds(after - before), 20);
}

} // namespace
