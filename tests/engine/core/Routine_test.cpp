/*
 * Checks when coroutines started on a component begin, resume and stop. StartCoroutine runs the
 * body up to its first co_await, and later TestWorld steps resume it at the point in the frame
 * that its wait names. Runner writes what happens to a shared trace, so tests can compare order,
 * while its counters show how often a loop was resumed. Stopping, deactivating or destroying the
 * owner ends its routines, but disabling the component does not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Shared by all tests in this file, so SetUp clears it.
std::vector<std::string> trace;

struct Runner : Component {
    // The name is taken by value so that the coroutine keeps its own copy across the wait. A
    // reference to the caller's temporary string would be dangling by the time the end line is
    // written.
    Routine Waits(std::string name, int kind, double seconds) {
        trace.push_back(name + ":begin");
        switch (kind) {
            case 0: co_await NextFrame{}; break;
            case 1: co_await WaitForSeconds{seconds}; break;
            case 2: co_await WaitForSecondsRealtime{seconds}; break;
            case 3: co_await EndOfFrame{}; break;
            default: co_await NextFixedStep{}; break;
        }
        trace.push_back(name + ":end");
    }
    // Counts before it waits, so the counter is 1 as soon as the routine starts and grows by one
    // with each resumed frame. Later totals are therefore one more than the frames stepped.
    Routine Forever(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame{};
        }
    }
    // Waits one frame first, so the exception is thrown while the world is stepping and not inside
    // StartCoroutine.
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }
    // Alternates between the two kinds of wait, so deltaTime is read just after a physics step and
    // then again in the normal frame phase.
    Routine RecordsDeltas(std::vector<float>* fixedDeltas, std::vector<float>* frameDeltas) {
        for (int i = 0; i < 3; ++i) {
            co_await NextFixedStep{};
            fixedDeltas->push_back(Time::deltaTime());
            co_await NextFrame{};
            frameDeltas->push_back(Time::deltaTime());
        }
    }
    void Update() override { trace.push_back("Update"); }
    void LateUpdate() override { trace.push_back("LateUpdate"); }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override {
        trace.clear();
        runner = GameObject::Create("runner")->AddComponent<Runner>();
        // This step takes the new object through its first frame. Clearing the trace afterwards
        // leaves only what the test itself causes.
        tw.Step();
        trace.clear();
    }
    testing_support::TestWorld tw;
    Runner* runner = nullptr;
};

TEST_F(Routines, TheFirstStepRunsInsideStartCoroutine) {
    runner->StartCoroutine(runner->Waits("a", 0, 0));
    EXPECT_EQ(trace, (std::vector<std::string>{"a:begin"}));
}

TEST_F(Routines, FrameWaitsResumeAfterUpdateAndEndOfFrameAfterLateUpdate) {
    runner->StartCoroutine(runner->Waits("frame", 0, 0));
    runner->StartCoroutine(runner->Waits("end", 3, 0));
    tw.Step();
    EXPECT_EQ(trace, (std::vector<std::string>{"frame:begin", "end:begin", "Update", "frame:end", "LateUpdate", "end:end"}));
}

TEST_F(Routines, GameTimeWaitsStandStillAtTimeScaleZeroWhileOthersGoOn) {
    runner->StartCoroutine(runner->Waits("game", 1, 0.1));
    runner->StartCoroutine(runner->Waits("real", 2, 0.1));
    runner->StartCoroutine(runner->Waits("frame", 0, 0));
    runner->StartCoroutine(runner->Waits("end", 3, 0));
    runner->StartCoroutine(runner->Waits("fixed", 4, 0));
    Time::timeScale(0);
    // Thirty frames are half a real second, well past the 0.1 second real-time wait, while game
    // time does not move at all.
    tw.Step(30);
    auto has = [](const std::string& s) { return std::find(trace.begin(), trace.end(), s) != trace.end(); };
    EXPECT_TRUE(has("real:end"));
    EXPECT_TRUE(has("frame:end"));
    EXPECT_TRUE(has("end:end"));
    EXPECT_FALSE(has("game:end"));
    EXPECT_FALSE(has("fixed:end")) << "no physics steps at time scale 0";
    Time::timeScale(1);
    // Seven frames at 1/60 second give about 0.117 game seconds, enough for the 0.1 second wait
    // and for a 0.02 second physics step.
    tw.Step(7);
    EXPECT_TRUE(has("game:end"));
    EXPECT_TRUE(has("fixed:end"));
}

TEST_F(Routines, AGameTimeWaitEndsOnTheFirstFrameAtOrPastItsTime) {
    runner->StartCoroutine(runner->Waits("w", 1, 0.05));
    Time::timeScale(0.5f);  // 1/120 game seconds a frame: 0.05 s takes six frames
    // Five frames make about 0.042 game seconds, still short of 0.05. The sixth reaches it.
    tw.Step(5);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "w:end"), 0);
    tw.Step(1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "w:end"), 1);
}

TEST_F(Routines, AfterAPhysicsStepARoutineSeesTheStepsDelta) {
    std::vector<float> fixedDeltas, frameDeltas;
    Time::timeScale(0.5f);  // a frame of 1/60 real seconds is 1/120 game seconds, a step 0.02
    runner->StartCoroutine(runner->RecordsDeltas(&fixedDeltas, &frameDeltas));
    // Thirty frames give 0.25 game seconds, ample for three physics steps of 0.02, which come only
    // about every 2.4 frames.
    tw.Step(30);
    ASSERT_EQ(fixedDeltas.size(), 3u);
    ASSERT_EQ(frameDeltas.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(fixedDeltas[i], Time::fixedDeltaTime());
        EXPECT_FLOAT_EQ(frameDeltas[i], 1.0f / 120.0f) << "the frame's own delta again after the step";
    }
}

TEST_F(Routines, StoppingEndsARoutineForGood) {
    int a = 0, b = 0, c = 0;
    Coroutine ha = runner->StartCoroutine(runner->Forever(&a));
    runner->StartCoroutine(runner->Forever(&b));
    tw.Step(2);
    runner->StopCoroutine(ha);
    tw.Step(2);
    // Counter a has its starting 1 plus two frames before the stop. Counter b also runs for the
    // two frames after it, making 5, which shows that StopCoroutine ends only the routine it was
    // given.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    runner->StopAllCoroutines();
    tw.Step();
    EXPECT_EQ(b, 5);
    runner->StopCoroutine(ha);  // already stopped: nothing happens

    runner->StartCoroutine(runner->Forever(&c));
    runner->gameObject()->SetActive(false);
    runner->gameObject()->SetActive(true);
    tw.Step(3);
    EXPECT_EQ(c, 1) << "deactivation stops routines and they do not resume on reactivation";
}

TEST_F(Routines, DisablingTheComponentDoesNotStopThem) {
    int n = 0;
    runner->StartCoroutine(runner->Forever(&n));
    runner->enabled(false);
    tw.Step(3);
    EXPECT_EQ(n, 4);
}

TEST_F(Routines, DestroyingTheOwnerStopsThem) {
    int n = 0;
    runner->StartCoroutine(runner->Forever(&n));
    Destroy(runner->gameObject());
    tw.Step(3);
    // One count comes from the start and one from the first of the three frames.
    EXPECT_EQ(n, 2) << "the destruction comes after this frame's routines, then none resume";
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndStartsNothing) {
    int n = 0;
    runner->gameObject()->SetActive(false);
    Coroutine c = runner->StartCoroutine(runner->Forever(&n));
    // The returned handle tests false, and n stays 0 because not even the part before the first
    // wait has run.
    EXPECT_FALSE(c);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Log::Errors("inactive"), 1);
}

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    int n = 0;
    runner->StartCoroutine(runner->Throws());
    runner->StartCoroutine(runner->Forever(&n));
    tw.Step(3);
    EXPECT_EQ(Log::Errors("routine broke"), 1);
    // The start plus three frames make 4, so the second routine did not miss the frame in which
    // the first one threw.
    EXPECT_EQ(n, 4);
}

}  // namespace
