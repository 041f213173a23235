// The static channels: subscription order, raising from inside a raise, the level results and the
// scene reloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/RunState.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "game/frame/TimeScaler.h"
#include "tests/game/frame/FrameFixture.h"

namespace {

using namespace game;
using engine::Time;

// Raises the static level channels and checks who is called, what happens to the time scale, which
// result the run keeps and which scene is active. The listener counts its calls and, when told to,
// unsubscribes or starts a tween from inside the raise. The fixture loads a scene with a time
// controller, and each test then adds its listeners, raises through LevelHandlers and steps the
// world so that tweens and scene loads take effect. Channels, time scale and run result are shared
// by the whole process, so listeners leave the channels when destroyed.
class Listener : public engine::Component {
public:
    void OnStart() {
        ++starts;
        if (leaveOnStart) LevelHandlers::StartLevelEvent.Unsubscribe(this, &Listener::OnStart);
    }
    void OnWin() {
        ++wins;
        // Starts a slowdown to zero from inside the win raise, to compete with the return to
        // normal speed that the win itself starts.
        if (slowOnWin) TimeScaler::MoveTo(0.0f, 0.1f);
    }
    void OnDestroy() override {
        // Both are dropped without asking whether they were ever added; unsubscribing a stranger
        // changes nothing.
        LevelHandlers::StartLevelEvent.Unsubscribe(this, &Listener::OnStart);
        LevelHandlers::WinLevelEvent.Unsubscribe(this, &Listener::OnWin);
    }

    int starts = 0;
    int wins = 0;
    bool leaveOnStart = false;
    bool slowOnWin = false;
};

constexpr const char* kControllerScene = R"({"name": "Channels", "objects": [
    {"name": "Level", "components": [{"type": "TimeController"}]}]})";

class Channels : public frame_test::FrameTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(kControllerScene));
        // Without this frame the start tween would still be running and would disturb the time
        // scales that the tests set.
        world.Step();  // the controller's own start tween
    }
    Listener* AddListener() { return engine::GameObject::Create("Listener")->AddComponent<Listener>(); }
};

TEST_F(Channels, AHandlerThatLeavesDuringTheRaiseIsStillCalledInItButNotInTheNext) {
    Listener* leaving = AddListener();
    Listener* staying = AddListener();
    leaving->leaveOnStart = true;
    LevelHandlers::StartLevelEvent.Subscribe(leaving, &Listener::OnStart);
    LevelHandlers::StartLevelEvent.Subscribe(staying, &Listener::OnStart);

    // The first raise calls both, even though the first listener removes itself midway, and the
    // one after it is not skipped. The second raise finds only the one that stayed, hence 1 and 2.
    LevelHandlers::StartLevel();
    LevelHandlers::StartLevel();

    EXPECT_EQ(leaving->starts, 1);
    EXPECT_EQ(staying->starts, 2);
}

TEST_F(Channels, UnsubscribingAHandlerThatWasNeverSubscribedLeavesTheListAlone) {
    Listener* subscribed = AddListener();
    Listener* stranger = AddListener();
    LevelHandlers::StartLevelEvent.Subscribe(subscribed, &Listener::OnStart);

    // Both listeners use the same method, so the channel has to match the object as well, or this
    // would remove the wrong one.
    LevelHandlers::StartLevelEvent.Unsubscribe(stranger, &Listener::OnStart);
    LevelHandlers::StartLevel();

    EXPECT_EQ(LevelHandlers::StartLevelEvent.Count(), 1);
    EXPECT_EQ(subscribed->starts, 1);
}

TEST_F(Channels, DestroyingTheWorldTakesEverySubscriptionWithIt) {
    // This subscription belongs to the outer world and must survive when the inner one is torn
    // down.
    LevelHandlers::StartLevelEvent.Subscribe(AddListener(), &Listener::OnStart);
    {
        testing_support::TestWorld other;  // a world of its own, torn down at the end of the block
        ASSERT_TRUE(other.LoadJson(kControllerScene));
        LevelHandlers::WinLevelEvent.Subscribe(engine::GameObject::Create("L")->AddComponent<Listener>(),
                                               &Listener::OnWin);
        EXPECT_EQ(LevelHandlers::WinLevelEvent.Count(), 1);
    }
    EXPECT_EQ(LevelHandlers::WinLevelEvent.Count(), 0);
    EXPECT_EQ(LevelHandlers::StartLevelEvent.Count(), 1);
}

TEST_F(Channels, WinWithNoSubscribersStillTweensTheTimeScaleBack) {
    ASSERT_TRUE(LevelHandlers::WinLevelEvent.Empty());
    // From 0.2 the step taken inside the call adds 1.0 and gives 1.2. The next would overshoot, so
    // it ends exactly on the default of 1.5.
    Time::timeScale(0.2f);

    LevelHandlers::Win();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.2f);  // the first step is taken in the call
    world.Step();
    EXPECT_FLOAT_EQ(Time::timeScale(), FlySettings::DefalutTimeScale());
    EXPECT_EQ(engine::RunState::result(), "win");
}

TEST_F(Channels, TheReturnToNormalSpeedReplacesATweenAHandlerStarted) {
    Listener* listener = AddListener();
    listener->slowOnWin = true;
    LevelHandlers::WinLevelEvent.Subscribe(listener, &Listener::OnWin);

    // The handlers run before the win starts its own tween, so the later one has to replace
    // theirs. If the slowdown were still running, the scale would be falling towards 0 instead of
    // resting at 1.5.
    LevelHandlers::Win();
    world.Step(5);

    EXPECT_EQ(listener->wins, 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.5f);
}

TEST_F(Channels, TheFirstResultOfTheRunCounts) {
    // The win that follows must not overwrite the stored defeat. The fixture resets the result for
    // each test, so the defeat really is the first.
    LevelHandlers::Defeat();
    LevelHandlers::Win();
    EXPECT_EQ(engine::RunState::result(), "lose");
}

TEST_F(Channels, LoadingAMissingSceneLogsTheErrorAndKeepsTheScene) {
    std::vector<std::string> build = world.world().buildList();
    build.push_back("Ghost");  // in the build, without a scene file
    world.world().SetBuildList(build);
    // Three ways to fail: a name outside the build list, a path in place of a name, and a listed
    // name without a file. The error text holds the name, so each is counted separately and must
    // appear once.
    for (const char* name : {"NoSuchLevel", "../scenes/RouteWalk", "Ghost"}) {
        LevelHandlers::LoadLevel(name);
        world.Step();
        EXPECT_EQ(engine::Log::Errors(std::string("Scene with name ") + name + " doen't exists \n "), 1);
        // A scene loaded from text goes by this name and not by the one inside its JSON.
        EXPECT_EQ(world.world().activeScene()->name, "inline.json");
    }
}

TEST_F(Channels, LoadLevelReplacesTheSceneByName) {
    LevelHandlers::LoadLevel("RouteWalk");
    world.Step();
    EXPECT_EQ(world.world().activeScene()->name, "RouteWalk");
}

TEST_F(Channels, RestartReloadsTheActiveSceneByItsName) {
    ASSERT_TRUE(world.Load("RouteWalk"));
    // The runner's id is the evidence of a reload: the scene keeps its name, but its objects are
    // created anew and get other ids.
    uint64_t before = world.Find("Runner")->instanceId();

    LevelHandlers::Restart();
    world.Step();

    ASSERT_NE(world.Find("Runner"), nullptr);
    EXPECT_NE(world.Find("Runner")->instanceId(), before);
    EXPECT_EQ(world.world().activeScene()->name, "RouteWalk");
}

}  // namespace
