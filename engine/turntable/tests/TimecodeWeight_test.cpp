/*
 * Checks the weight curve at four rates against fixed values, then the lookup table built from it,
 * which is indexed by the rate's magnitude in hundredths.
 */
#include "engine/turntable/TimecodeWeight.h"

#include <gtest/gtest.h>

TEST(TimecodeWeight, FollowsThePickupCurve) {
    const struct {
        double rate;
        double weight;
    } cases[] = {{1.0, 1.0039}, {0.1, 1.8773}, {0.5, 1.3321}, {2.0, 0.9762}};
    for (const auto& c : cases)
        EXPECT_NEAR(timecodeWeight(c.rate), c.weight, 5e-4) << "rate " << c.rate;
}

TEST(TimecodeWeight, TableHoldsTwoBelowFiveHundredthsAndOneFromFiveUp) {
    const auto& table = timecodeWeightTable();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table[i], 2.0f);
    EXPECT_FLOAT_EQ(table[100], static_cast<float>(timecodeWeight(1.0f)));
    EXPECT_EQ(timecodeWeightLookup(0.03f), 2.0f);
    EXPECT_EQ(timecodeWeightLookup(-1.0f), timecodeWeightLookup(1.0f));
    // 499.9 hundredths truncate to entry 499; from 5.0 on the lookup gives the constant 1.
    EXPECT_EQ(timecodeWeightLookup(4.999f), table[499]);
    EXPECT_EQ(timecodeWeightLookup(5.0f), 1.0f);
    EXPECT_EQ(timecodeWeightLookup(-80.0f), 1.0f);
}
