/*
 * Checks that an installed source supplies the readings of monotonicNanoseconds() and that null
 * brings back the system clock, whose later reading must not fall below the earlier one.
 */
#include "platform/clock/MonotonicClock.h"

#include <gtest/gtest.h>

namespace {

uint64_t fixedClock() {
    return 123456789;
}

TEST(MonotonicClock, InstalledSourceReplacesTheSystemClockUntilRemoved) {
    const uint64_t before = platform::monotonicNanoseconds();
    platform::setClockSource(&fixedClock);
    EXPECT_EQ(platform::monotonicNanoseconds(), 123456789u);
    platform::setClockSource(nullptr);
    const uint64_t after = platform::monotonicNanoseconds();
    EXPECT_GE(after, before);
    EXPECT_NE(after, 123456789u);
}

} // namespace
