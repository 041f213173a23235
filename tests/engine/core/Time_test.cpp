/*
 * Steps a small test world frame by frame and checks how frame time turns into game time and fixed
 * physics steps. A counting component records what the clock says inside its callbacks, and the
 * tests compare its counter before and after stepping, because the count runs on from the steps
 * before. The time scale is set through static calls, so the tests that change it put it back to 1
 * at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// The two times start at different values, so comparing them fails if neither callback has run.
struct StepCounter : Component {
    int steps = 0;
    float deltaInFixed = 0;
    float timeInFixed = -1, timeInUpdate = -2;
    void FixedUpdate() override {
        ++steps;
        deltaInFixed = Time::deltaTime();
        timeInFixed = Time::time();
    }
    void Update() override { timeInUpdate = Time::time(); }
};

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        counter = GameObject::Create("c")->AddComponent<StepCounter>();
        tw.Step(1, 0);  // Start, no time passes
    }
    testing_support::TestWorld tw;
    StepCounter* counter = nullptr;
};

TEST_F(TimeTest, PhysicsStepsFollowTheScaledClock) {
    struct Case {
        float scale;
        int frames;
        double step;
        int expectedSteps;
    } cases[] = {
        {1.0f, 60, 1.0 / 60, 50},   // 1 s of game time in 0.02 s steps
        {0.5f, 60, 1.0 / 60, 25},   // slow motion: fewer steps per real second
        {1.5f, 60, 1.0 / 60, 75},   // the game's default speed
        {0.0f, 60, 1.0 / 60, 0},    // none at time scale 0
    };
    for (const Case& k : cases) {
        Time::timeScale(k.scale);
        int before = counter->steps;
        tw.Step(k.frames, k.step);
        // At scale 0.5, 60 frames of 1/60 s make 0.5 s of game time, which is 25 steps of 0.02 s.
        // The tolerance of one step allows for rounding and for time left over from the case
        // before.
        EXPECT_NEAR(counter->steps - before, k.expectedSteps, 1) << "time scale " << k.scale;
    }
    Time::timeScale(1);
}

TEST_F(TimeTest, DeltaTimeInsideFixedUpdateIsTheFixedStepAndTimeIsTheFrames) {
    // Three frames make 0.05 s. Counting from zero with steps of 0.02 s, the second and third
    // frame get one step each, so both recorded times belong to the last frame.
    tw.Step(3);
    EXPECT_FLOAT_EQ(counter->deltaInFixed, Time::fixedDeltaTime());
    EXPECT_FLOAT_EQ(counter->timeInFixed, counter->timeInUpdate) << "Time.time is fixed for the whole frame";
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 60.0f, 1e-6f);
}

TEST_F(TimeTest, ALongFrameIsClampedToAThirdOfASecond) {
    int before = counter->steps;
    float t0 = Time::time();
    // The 5 s are cut to 0.3333 s, which holds 16 whole steps of 0.02 s.
    tw.Step(1, 5.0);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(Time::time() - t0, 1.0f / 3.0f, 1e-5f);
    EXPECT_EQ(counter->steps - before, 16) << "the clamp bounds the physics steps of one frame";
}

TEST_F(TimeTest, NoTimeScaleMakesAFrameRunAwayWithPhysicsSteps) {
    // A stored tuning value of 1e30 once asked for 10^31 steps in one frame.
    for (float scale : {1e30f, std::numeric_limits<float>::infinity(), 250.0f}) {
        Time::timeScale(scale);
        EXPECT_EQ(Time::timeScale(), Time::kMaximumTimeScale) << scale;
        int before = counter->steps;
        tw.Step(3, 1.0 / 3);
        EXPECT_LE(counter->steps - before, 3 * Time::kMaximumFixedSteps) << scale;
        EXPECT_GE(counter->steps - before, 3) << "physics still runs";
    }
    Time::timeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Time::timeScale(), 0.0f) << "NaN stops game time instead of poisoning it";
    int before = counter->steps;
    tw.Step(10);
    EXPECT_EQ(counter->steps, before);
    EXPECT_TRUE(std::isfinite(Time::time()));
    Time::timeScale(1);
}

TEST_F(TimeTest, WithNoInterfaceToTakeThemPointerEventsStillMoveThePointerInTheInputPhase) {
    // The event stays queued until the next frame hands it out, so the position and the held state
    // change together in that Step.
    Input::QueuePointer(PointerPhase::Down, {10, 20});
    EXPECT_EQ(Input::mousePosition(), Vector3(0, 0, 0)) << "queued, not yet handed out";
    EXPECT_FALSE(Input::pointerHeld());
    tw.Step();
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
    EXPECT_TRUE(Input::pointerHeld());
    EXPECT_TRUE(Input::PendingPointerEvents().empty());
}

}  // namespace
