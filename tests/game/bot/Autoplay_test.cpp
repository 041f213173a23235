// The autoplay's taps: never two within a person's quarter second, whatever asks for them, and a
// careless player's slips land exactly as its seed draws them.
#include "game/bot/Autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::Input;
using engine::PointerEvent;
using engine::PointerPhase;
using engine::Vector2;
using game::Autoplay;
using game::Carelessness;

// Asks the autoplay bot for taps and reads the presses it queues in Input, then asks what it can
// see. AutoplayTaps launches the bot in an empty scene; TapAt says whether a tap was made, and
// Presses shows where it landed. The careless tests rely on the same seed giving the same slips,
// or on enough misses to matter. The sight test uses its own small scene with a camera, a wall and
// a crate.
class AutoplayTaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tw_.LoadJson(R"({"name": "Empty", "objects": []})"));
        bot_ = Autoplay::Launch(true);
        tw_.Step(1);
    }
    /// The presses queued since the last frame.
    std::vector<Vector2> Presses() const {
        std::vector<Vector2> out;
        // A tap also queues a release, so only Down events are taken and one tap counts as one
        // press.
        for (const PointerEvent& e : Input::PendingPointerEvents())
            if (e.phase == PointerPhase::Down) out.push_back(e.position);
        return out;
    }

    testing_support::TestWorld tw_;
    Autoplay* bot_ = nullptr;
};

TEST_F(AutoplayTaps, NoTwoTapsComeWithinAQuarterSecondOfRealTime) {
    ASSERT_TRUE(bot_->TapAt({100, 200}, true));
    EXPECT_FALSE(bot_->TapAt({300, 400}, false)) << "not in the same frame";
    EXPECT_EQ(Presses().size(), 1u);
    const float first = bot_->LastTapTime();
    // Every frame asks for a tap; only those a quarter second apart are made.
    std::vector<float> made;
    // The bot is asked on every frame, so the spacing between taps comes from its own limit and
    // not from the caller.
    for (int frame = 0; frame < 120; ++frame) {
        tw_.Step(1);
        if (bot_->TapAt({100, 200}, true)) made.push_back(engine::Time::unscaledTime());
    }
    ASSERT_GE(made.size(), 6u);
    EXPECT_GE(made[0] - first, Autoplay::kMinTapInterval - 1e-4f);
    for (size_t i = 1; i < made.size(); ++i) EXPECT_GE(made[i] - made[i - 1], Autoplay::kMinTapInterval - 1e-4f);
    // A tap can only be made on a frame, so it may come up to one frame after the interval has
    // passed. The 1e-4 allows for float rounding.
    EXPECT_LE(made[1] - made[0], Autoplay::kMinTapInterval + 1.0f / 60 + 1e-4f) << "and no later than needed";
    // The extra one is the tap made before the loop. Refused requests are not counted.
    EXPECT_EQ(bot_->Taps(), static_cast<int>(made.size()) + 1);
    EXPECT_EQ(bot_->Misses(), 0) << "a careful player lands every tap";
}

TEST_F(AutoplayTaps, ACarelessPlayersTapsLandAsItsSeedDraws) {
    bot_->MakeCareless(9);
    // A second generator with the bot's seed, kept one slip ahead, so the test knows what each tap
    // will draw before it is made.
    Carelessness same(9);
    Carelessness::Slip slip = same.Next();
    const Vector2 aimed{270, 480};
    int misses = 0, interfaceMisses = 0;
    for (int tap = 0; tap < 60; ++tap) {
        // Longer than the quarter second between taps, so no request is refused and the two
        // generators stay in step.
        tw_.StepSeconds(0.3);
        // Every third tap is on the interface (a panel, the result button), which a slip never moves.
        const bool atTarget = tap % 3 != 0;
        ASSERT_TRUE(bot_->TapAt(aimed, atTarget));
        const std::vector<Vector2> presses = Presses();
        ASSERT_EQ(presses.size(), 1u);
        // A slip moves the press only when the tap is at a target. For the interface the drawn
        // miss must have no effect and must not count in Misses.
        const bool moved = atTarget && slip.miss;
        EXPECT_FLOAT_EQ(presses[0].x, moved ? aimed.x + slip.offset.x : aimed.x) << "tap " << tap;
        EXPECT_FLOAT_EQ(presses[0].y, moved ? aimed.y + slip.offset.y : aimed.y) << "tap " << tap;
        misses += moved;
        interfaceMisses += !atTarget && slip.miss;
        // Advances for interface taps as well, because the bot uses up a slip on those too.
        // Skipping one would compare each later tap with the wrong slip.
        slip = same.Next();
    }
    EXPECT_EQ(bot_->Misses(), misses);
    EXPECT_GT(misses, 3);
    EXPECT_GT(interfaceMisses, 0) << "the case of a slip on the interface was met";
}

TEST_F(AutoplayTaps, AMissNearTheEdgeStaysOnTheScreen) {
    bot_->MakeCareless(1);
    for (int tap = 0; tap < 200; ++tap) {
        tw_.StepSeconds(0.3);
        // Aimed 2 px from the left edge and 2 px below the top, so a miss to the left or upwards
        // would leave the screen if it were not held back.
        ASSERT_TRUE(bot_->TapAt({2, float(Input::screenHeight() - 2)}, true));
        const Vector2 p = Presses().at(0);
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, Input::screenWidth());
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, Input::screenHeight());
    }
    // Makes sure that enough of the 200 taps really missed for the checks above to mean something.
    EXPECT_GT(bot_->Misses(), 20);
}

}  // namespace

namespace {

// The eye at the origin looking along +z; a building's wall to the right of the view at z = 10, a
// moving crate to the left of it.
const char* kSightScene = R"({"name": "Sight", "objects": [
 {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60}]},
 {"name": "Wall", "transform": {"position": [1.5, 0, 10], "scale": [2, 4, 1]}, "components": [{"type": "BoxCollider"}]},
 {"name": "Crate", "transform": {"position": [-1.5, 0, 10]},
  "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "useGravity": false}]}
]})";

TEST(AutoplaySight, SeesWhatIsInViewAndNotBehindABuilding) {
    testing_support::TestWorld tw;
    ASSERT_TRUE(tw.LoadJson(kSightScene));
    Autoplay* bot = Autoplay::Launch(true);
    tw.Step(2);
    // The line from the eye to (1.5, 0, 16) is at x = 1.5 x 10 / 16, about 0.94, when it reaches z
    // = 10, and meets the wall there. The points at z = 8 and 9.55 on the same side are reached
    // before the wall can hide them.
    const struct {
        engine::Vector3 point;
        bool seen;
        const char* what;
    } cases[] = {
        {{0, 0, 16}, true, "straight ahead, nothing between"},
        {{1.5f, 0, 16}, false, "behind the wall"},
        {{1.5f, 0, 8}, true, "in front of the wall"},
        {{1.5f, 0, 9.55f}, true, "on the wall's own face"},
        {{-1.5f, 0, 16}, true, "behind a crate, which moves and hides only part of it"},
        {{0, 0, -5}, false, "behind the eye"},
        {{40, 0, 10}, false, "beyond the screen's edge"},
    };
    for (const auto& c : cases) {
        Vector2 at;
        EXPECT_EQ(bot->Sees(c.point, at), c.seen) << c.what;
    }
    Vector2 at;
    // The same point that Sees refused above: InView asks only whether it falls on the screen, not
    // whether something stands before it.
    EXPECT_TRUE(bot->InView({1.5f, 0, 16}, at)) << "in view, though hidden";
    Vector2 ahead;
    ASSERT_TRUE(bot->Sees({0, 0, 16}, ahead));
    // A point straight ahead must come out at the middle of the screen, which checks the position
    // Sees hands back and not just its answer.
    EXPECT_NEAR(ahead.x, Input::screenWidth() / 2.0f, 1);
    EXPECT_NEAR(ahead.y, Input::screenHeight() / 2.0f, 1);
}

}  // namespace
