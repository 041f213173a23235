// The time-scale tween: a fixed step per frame, the latest request wins, one controller per scene.
#include "game/frame/TimeScaler.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/frame/FlySettings.h"
#include "tests/game/frame/FrameFixture.h"

namespace {

using namespace game;
using engine::Time;

// Drives TimeScaler::MoveTo in a loaded scene and reads the outcome back from the global
// Time::timeScale. The fixture loads a scene with one TimeController and steps it once, so the
// controller's own start is over before a test sets a scale. A tween takes its first step inside
// the call and the rest as world.Step runs frames. Because the scale is global and a destroyed
// controller writes to it, tests that load another scene set or check it after the load. The last
// test checks when scene settings reach FlySettings.
constexpr const char* kScene = R"({"name": "Tween", "objects": [
    {"name": "Level", "components": [{"type": "TimeController"}]}]})";

class TimeScalerTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(kScene));
        world.Step();
    }
    /// Steps applied by a tween from `from`: the one in the call, then one per frame that changes it.
    int CountSteps(float from, float to, float step) {
        Time::timeScale(from);
        TimeScaler::MoveTo(to, step);
        // The step inside MoveTo is over before any frame runs, so the loop cannot see it and it
        // is counted here. A tween that starts at its target counts 0.
        int steps = Time::timeScale() != from ? 1 : 0;
        // The longest case needs 16 steps; the spare frames also show that the scale stays put
        // after arrival, since any later change would raise the count.
        for (int frame = 0; frame < 100; ++frame) {
            float before = Time::timeScale();
            world.Step();
            if (Time::timeScale() != before) ++steps;
        }
        return steps;
    }
};

struct TweenCase {
    float from, to, step;
    int steps;
};

class TweenSteps : public TimeScalerTest, public ::testing::WithParamInterface<TweenCase> {};

TEST_P(TweenSteps, ReachesTheTargetInTheExpectedNumberOfFrameSteps) {
    const TweenCase& c = GetParam();
    EXPECT_EQ(CountSteps(c.from, c.to, c.step), c.steps);
    // Exact equality works because the last step is cut short at the target: from 1.5, fifteen
    // steps of 0.07 reach 0.45, and the sixteenth stops at 0.4 instead of 0.38.
    EXPECT_EQ(Time::timeScale(), c.to);
}

// The expected count is the distance divided by the step, rounded up: 1.1 / 0.07 = 15.7 gives 16,
// and 1.5 / 1.0 gives 2.
INSTANTIATE_TEST_SUITE_P(Calls, TweenSteps,
                         ::testing::Values(TweenCase{1.5f, 0.4f, 0.07f, 16}, TweenCase{1.5f, 0.0f, 0.1f, 15},
                                           TweenCase{0.0f, 1.5f, 1.0f, 2}, TweenCase{1.5f, 1.5f, 1.0f, 0}));

TEST_F(TimeScalerTest, TheFirstStepIsTakenInTheCallAndTheTweenRunsAtTimeScaleZero) {
    Time::timeScale(1.5f);
    TimeScaler::MoveTo(0.4f, 0.07f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.43f);
    world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.36f);

    Time::timeScale(0.0f);
    TimeScaler::MoveTo(1.5f, 1.0f);
    // The call has already raised the scale from 0 to 1.0, so this frame only has 0.5 left to add.
    world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);
}

TEST_F(TimeScalerTest, TheSecondCallInAFrameReplacesTheFirst) {
    Time::timeScale(1.5f);
    TimeScaler::MoveTo(0.0f, 0.1f);
    TimeScaler::MoveTo(1.0f, 0.05f);
    // Both calls take their immediate step: 1.5 - 0.1 - 0.05 = 1.35.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.35f);
    // The remaining 0.35 takes 7 frames at 0.05; the others would expose a first tween still
    // pulling towards 0.
    world.Step(30);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TimeScalerTest, WithoutAControllerEveryCallLogsAndLeavesTheTimeScale) {
    ASSERT_TRUE(world.LoadJson(R"({"name": "Empty", "objects": []})"));
    // Set after the load, because the old scene's controller writes 1.5 as it is destroyed.
    Time::timeScale(0.7f);
    TimeScaler::MoveTo(0.0f, 0.1f);
    TimeScaler::MoveTo(0.0f, 0.1f);
    EXPECT_EQ(engine::Log::Errors("Time controller doesnt exist's"), 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.7f);
}

TEST_F(TimeScalerTest, ANewScenesControllerTakesOverAfterTheOldOneIsDestroyed) {
    TimeScaler::MoveTo(0.3f, 2.0f);  // caches this scene's controller
    ASSERT_FLOAT_EQ(Time::timeScale(), 0.3f);

    ASSERT_TRUE(world.LoadJson(R"({"name": "Next", "objects": [
        {"name": "Settings", "components": [{"type": "PlayerSettings", "_defaultTimeScale": 1.2}]},
        {"name": "Level", "components": [{"type": "TimeController"}]}]})"));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);  // the old controller's farewell, whatever the default
    // Must come before the step, in which the new controller starts and tweens to the default held
    // by FlySettings.
    FlySettings::Initialize();
    world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.2f);  // the new controller's start tween

    TimeScaler::MoveTo(0.4f, 1.0f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
    EXPECT_EQ(engine::Log::Errors(), 0);
}

TEST(FlySettingsTest, InitializeCopiesTheScenesTuningAndKeepsTheDefaultsWithoutOne) {
    std::vector<frame_test::Report> reports;
    // Declared before the world, so it is destroyed after it.
    frame_test::RunStatics statics{reports};
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(R"({"name": "NoSettings", "objects": []})"));
    FlySettings::Initialize();
    EXPECT_FLOAT_EQ(FlySettings::DefalutTimeScale(), 1.5f);
    EXPECT_FLOAT_EQ(FlySettings::ShootTimeScale(), 0.4f);
    EXPECT_FLOAT_EQ(FlySettings::TimeToShoot(), 3.5f);

    ASSERT_TRUE(world.LoadJson(R"({"name": "Settings", "objects": [{"name": "S", "components": [
        {"type": "PlayerSettings", "_aimTimeScale": 0.3, "_timeToSlowTimeScale": 0.5, "_timeToShoot": 2.5,
         "_wayDelta": 2, "_defaultTimeScale": 1.25, "_flyTimeScale": 0.75, "_maxFPS": 30}]}]})"));
    // Checked before Initialize: loading the scene is enough to apply the frame rate, while the
    // values below need the copy.
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    FlySettings::Initialize();
    EXPECT_FLOAT_EQ(FlySettings::ShootTimeScale(), 0.3f);
    EXPECT_FLOAT_EQ(FlySettings::TimeToSlowTimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(FlySettings::TimeToShoot(), 2.5f);
    EXPECT_FLOAT_EQ(FlySettings::WayDelta(), 2.0f);
    EXPECT_FLOAT_EQ(FlySettings::DefalutTimeScale(), 1.25f);
    EXPECT_FLOAT_EQ(FlySettings::FlyTimeScale(), 0.75f);
}

}  // namespace
