/*
 * Checks the seeded random generator that the whole process shares. InitState fixes the state and
 * each draw advances it, so tests seed first to make their results repeatable. One test pins exact
 * outputs, and the others draw many values and check bounds and spread.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"

using namespace engine;

namespace {

TEST(Random, SeedOneGivesTheXorshiftSequenceWorkedOutByHand) {
    // State: s0 = 1, s1 = 1812433253 * 1 + 1 = 1812433254,
    // s2 = 1812433253 * 1812433254 + 1 mod 2^32 = 1900727103, s3 = ... = 3690981084.
    // First step: t = s0 ^ (s0 << 11) = 2049; new = s3 ^ (s3 >> 19) ^ t ^ (t >> 8) = 3690984874.
    Random::InitState(1);
    EXPECT_EQ(Random::NextUInt(), 3690984874u);
    EXPECT_EQ(Random::NextUInt(), 2346916618u);
    EXPECT_EQ(Random::NextUInt(), 2899782266u);
}

TEST(Random, TheSequenceDependsOnTheSeedAlone) {
    auto draw = [](int seed) {
        Random::InitState(seed);
        std::vector<uint32_t> out;
        for (int i = 0; i < 8; ++i) out.push_back(Random::NextUInt());
        return out;
    };
    std::vector<uint32_t> first = draw(42);
    // This extra draw moves the shared state on, so the repeat below succeeds only if InitState
    // replaces the state completely.
    Random::Range(0, 10);  // whatever happened in between
    EXPECT_EQ(draw(42), first);
    EXPECT_NE(draw(43), first);
    EXPECT_NE(draw(-42), first);
}

TEST(Random, IntegerRangesExcludeTheirMaximum) {
    struct Case {
        int min, max;
    };
    // The last case spans 4294967295 values, more than a signed int can hold, so computing max -
    // min in int would overflow. The minimum is written as -2147483647 - 1 because 2147483648 does
    // not fit an int.
    for (Case c : {Case{0, 1}, Case{1, 4}, Case{-5, -2}, Case{-3, 3}, Case{0, 2147483647}, Case{-2147483647 - 1, 2147483647}}) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        Random::InitState(7);
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
        }
    }
    Random::InitState(7);
    bool seen[3] = {false, false, false};
    // Range(1, 4) gives 1, 2 or 3, and subtracting 1 turns that into an index from 0 to 2.
    for (int i = 0; i < 200; ++i) seen[Random::Range(1, 4) - 1] = true;
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "every value of a small range turns up";
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5) << "min when max <= min";
}

// Unlike the integer form, the float range may return its maximum, hence ASSERT_LE for the upper
// bound. Equal bounds give that one value.
TEST(Random, FloatRangesAndValueStayInsideTheirClosedBounds) {
    Random::InitState(3);
    for (int i = 0; i < 5000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = Random::Range(-2.5f, 4.0f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 4.0f);
    }
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SpherePointsHaveTheirLengths) {
    Random::InitState(11);
    float longest = 0;
    for (int i = 0; i < 2000; ++i) {
        Vector3 in = Random::insideUnitSphere();
        ASSERT_LE(glm::length(in), 1.0f);
        longest = std::max(longest, glm::length(in));
        ASSERT_NEAR(glm::length(Random::onUnitSphere()), 1.0f, 1e-5f);
    }
    // A ball of radius 0.9 holds about 73% of the unit ball's volume, so 2000 evenly spread points
    // would practically never all fall inside it.
    EXPECT_GT(longest, 0.9f) << "inside points fill the sphere, not a small core";
}

}  // namespace
