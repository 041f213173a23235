// The careless player's slips: repeatable from the seed, one tap in five off target by a
// finger's width or more, every tap late by a reaction in range, and none of it drawn from the
// game's shared generator.
#include "game/bot/Carelessness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace {

using game::Carelessness;

// Draws long runs of slips and checks that they repeat, stay in range, average out and point every
// way. A slip depends on the seed and on how many were drawn before it, so two instances with one
// seed agree as long as Next is called equally often on both. The limits on counts and averages
// leave room for chance, but the seeds are fixed, so a run gives the same result each time.
TEST(Carelessness, TheSameSeedSlipsTheSameWayAndAnotherSeedOtherwise) {
    Carelessness a(42), b(42), c(43);
    int differences = 0;
    for (int i = 0; i < 200; ++i) {
        const Carelessness::Slip x = a.Next(), y = b.Next(), z = c.Next();
        EXPECT_EQ(x.late, y.late);
        EXPECT_EQ(x.miss, y.miss);
        EXPECT_EQ(x.offset.x, y.offset.x);
        EXPECT_EQ(x.offset.y, y.offset.y);
        // Two seeds may now and then draw the same lateness, so a few equal pairs out of 200 are
        // allowed.
        differences += x.late != z.late;
    }
    EXPECT_GT(differences, 190);
}

TEST(Carelessness, MissesOneTapInFiveAndIsLateByAReactionInRange) {
    // Includes both ends of the 32-bit seed range, 0 and 4294967295.
    for (uint32_t seed : {0u, 1u, 7u, 4294967295u}) {
        SCOPED_TRACE(seed);
        Carelessness careless(seed);
        const int taps = 20000;
        int misses = 0;
        double late = 0;
        float earliest = 1e9f, latest = 0;
        for (int i = 0; i < taps; ++i) {
            const Carelessness::Slip slip = careless.Next();
            late += slip.late;
            earliest = std::min(earliest, slip.late);
            latest = std::max(latest, slip.late);
            // The limits hold for the length of the offset, not for x and y separately.
            const float off = std::hypot(slip.offset.x, slip.offset.y);
            if (slip.miss) {
                ++misses;
                EXPECT_GE(off, Carelessness::kMissMin - 1e-3f);
                EXPECT_LE(off, Carelessness::kMissMax + 1e-3f);
            } else {
                EXPECT_EQ(off, 0) << "a tap that does not miss lands where it was aimed";
            }
        }
        // With 20000 taps the share of misses strays by about 0.003 from chance alone, so 0.015 is
        // a wide margin that still catches a wrong rate.
        EXPECT_NEAR(misses / double(taps), 0.2, 0.015);
        EXPECT_GE(earliest, Carelessness::kLateMin);
        EXPECT_LE(latest, Carelessness::kLateMax);
        EXPECT_NEAR(late / taps, (Carelessness::kLateMin + Carelessness::kLateMax) / 2, 0.01);
        // Drawn per tap across the whole range, not one lateness for the run.
        EXPECT_LT(earliest, Carelessness::kLateMin + 0.01f);
        EXPECT_GT(latest, Carelessness::kLateMax - 0.01f);
    }
}

TEST(Carelessness, MissesPointEveryWay) {
    Carelessness careless(5);
    int left = 0, right = 0, up = 0, down = 0;
    for (int i = 0; i < 5000; ++i) {
        const Carelessness::Slip slip = careless.Next();
        // A tap that hits has a zero offset and would count for no side. About 1000 of the 5000
        // miss, so each side expects near 500 and must pass 400.
        if (!slip.miss) continue;
        left += slip.offset.x < 0;
        right += slip.offset.x > 0;
        down += slip.offset.y < 0;
        up += slip.offset.y > 0;
    }
    for (int side : {left, right, up, down}) EXPECT_GT(side, 400);
}

TEST(Carelessness, LeavesTheGamesSharedGeneratorAlone) {
    engine::Random::InitState(11);
    const uint32_t first = engine::Random::NextUInt();
    // Winds the shared generator back, so its next number must be `first` again. Had Carelessness
    // drawn from it even once in the 100 slips, or reseeded it and drawn, a later number would
    // come out.
    engine::Random::InitState(11);
    Carelessness careless(11);
    for (int i = 0; i < 100; ++i) careless.Next();
    EXPECT_EQ(engine::Random::NextUInt(), first);
}

}  // namespace
