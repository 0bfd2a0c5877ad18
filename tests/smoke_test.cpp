/*
 * Seeding the generator with 1 must yield 41, 18467, then 6334.
 */
#include <gtest/gtest.h>

#include "platform/random.h"

TEST(Random, FollowsTheClassicSequence) {
    platform::seedRandom(1);
    EXPECT_EQ(platform::nextRandom(), 41);
    EXPECT_EQ(platform::nextRandom(), 18467);
    EXPECT_EQ(platform::nextRandom(), 6334);
}
