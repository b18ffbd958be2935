/*
 * Pins the first three values after a reset, bounds the next 10000 and shows that a second reset
 * restarts the sequence.
 */
#include <gtest/gtest.h>

#include "foundation/Random.h"

TEST(Random, FirstValuesAndRange) {
    ResetRandom();
    EXPECT_EQ(NextRandom(), 41);
    EXPECT_EQ(NextRandom(), 18467);
    EXPECT_EQ(NextRandom(), 6334);
    for (int i = 0; i < 10000; ++i) {
        int v = NextRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    ResetRandom();
    EXPECT_EQ(NextRandom(), 41);
}
