// Level progression on the test assets (Start and four route levels): the stored level, test
// launches, the start and finish reports, restart and next level, a level played alone.
#include <gtest/gtest.h>

#include "engine/app/RunState.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/CurrentLevel.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/LevelManager.h"
#include "tests/game/frame/FrameFixture.h"

namespace {

using namespace game;
using engine::PlayerPrefs;
using frame_test::Report;

// Drives a level through the static handlers and CurrentLevel, then reads the outcome from the
// stored preferences, the collected reports, the run state and the log.
class LevelFlow : public frame_test::FrameTest {
protected:
    /// Launches from the start scene and plays frames until `level` is the active scene.
    void Launch(const std::string& level) {
        // A failed ASSERT leaves only this helper, and the calling test then runs on.
        ASSERT_TRUE(world.Load("Start")) << frame_test::ErrorLines();
        ASSERT_TRUE(StepUntilScene(level)) << "the start scene did not lead to " << level << "\n"
                                           << frame_test::ErrorLines();
    }
    // Searches the scene on each call. A restart or reload replaces the object, so a pointer kept
    // from before it must not be used afterwards.
    CurrentLevel* Level() { return engine::FindObjectOfType<CurrentLevel>(); }
    // Raises the click directly, without a frame's input phase, so its effect can be checked
    // without a step in between.
    void Tap() { InputHandlers::Click({270, 480, 0}); }
    /// Keeps the level's body where it stands, so the route does not end the level by itself.
    void HoldRunner() { world.Find("Runner")->SetActive(false); }
    int Starts() const { return Count("start"); }
    // Each comparison adds 0 or 1, so the sum is the number of reports of that kind.
    int Count(const std::string& kind) const {
        int n = 0;
        for (const Report& r : reports) n += r.kind == kind;
        return n;
    }
};

TEST_F(LevelFlow, SixScenesMapLevelsOneToFiveStraightAndDrawLevelSixFromASeed) {
    world.world().SetBuildList({"Start", "L1", "L2", "L3", "L4", "L5"});
    auto* manager = engine::GameObject::Create("Manager")->AddComponent<LevelManager>();
    for (int level = 1; level <= 5; ++level) EXPECT_EQ(manager->SelectLevel(level), level);

    // Five level scenes and level 6 give the seed 1, the level less the number of level scenes.
    // The same rule gives 7 - 4 = 3 in the restart test below.
    engine::Random::InitState(1);
    // The upper bound is excluded, so the draw lies between 1 and 5 and never gives the start
    // scene's index 0.
    int expected = engine::Random::Range(1, 6);
    int first = manager->SelectLevel(6);
    engine::Random::value();  // play goes on drawing
    EXPECT_EQ(first, expected);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 5);
    // The extra draw has moved the generator on, so the same answer shows that the selection
    // doesn't depend on where the generator stood.
    EXPECT_EQ(manager->SelectLevel(6), first);
}

TEST_F(LevelFlow, AFirstLaunchPlaysLevelOneAndAWinThenNextLevelStoresTwo) {
    ASSERT_FALSE(PlayerPrefs::HasKey(LevelManager::LevelKey));
    Launch("RouteShoot");
    Tap();
    // The frame limit ends the loop even if the route never finishes; the ASSERT below then
    // reports it.
    for (int i = 0; i < 1200 && !engine::RunState::finished(); ++i) world.Step();  // the runner flies the route
    ASSERT_EQ(engine::RunState::result(), "win");
    EXPECT_EQ(engine::RunState::levelId(), "level_1");

    Level()->NextLevel();
    ASSERT_TRUE(StepUntilScene("RouteWalk"));
    EXPECT_EQ(PlayerPrefs::GetInt(LevelManager::LevelKey), 2);
    // RouteWalk has loaded but has not been tapped, so the second level has sent no start report
    // yet.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "start");
    EXPECT_EQ(reports[0].levelId, "level_1");
    EXPECT_EQ(reports[1].kind, "finish");
    // The result codes in these tests are 0 for a win, 1 for a defeat and 2 for a restart during
    // play.
    EXPECT_EQ(reports[1].result, 0);
}

TEST_F(LevelFlow, ALevelBeyondTheLastSceneComesBackAsTheSameSceneAfterARestart) {
    PlayerPrefs::SetInt(LevelManager::LevelKey, 7);  // five scenes: drawn with the seed 3
    ASSERT_TRUE(world.Load("Start"));
    world.Step(2);
    // The name is read from the world, not written into the test, because it depends on what the
    // generator draws for that seed.
    std::string drawn = world.world().activeScene()->name;
    ASSERT_NE(drawn, "Start");
    world.Step();
    Tap();
    LevelHandlers::Defeat();
    Level()->Restart();
    // Drawn while the restart is still waiting out its delay, so the generator has moved on before
    // the scene loads again.
    engine::Random::value();
    world.StepSeconds(0.6);
    EXPECT_EQ(world.world().activeScene()->name, drawn);
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 7);
}

TEST_F(LevelFlow, AStoredLevelIsWhereTheGameGoesOn) {
    PlayerPrefs::SetInt(LevelManager::LevelKey, 3);
    Launch("RouteAttract");
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 3);
}

TEST_F(LevelFlow, AStoredLevelBelowOneIsPlayedAsLevelOne) {
    PlayerPrefs::SetInt(LevelManager::LevelKey, 0);
    Launch("RouteShoot");
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 1);
    // Playing level 1 in place of the stored 0 is not silent: the bad value is logged once.
    EXPECT_EQ(engine::Log::Errors("is not a level"), 1);
}

TEST_F(LevelFlow, ATestLaunchPlaysItsLevelStoresNothingAndCountsOn) {
    // Set before Launch, because the very first level loaded must already be level 3.
    LevelManager::LaunchLevelOverride = 3;
    Launch("RouteAttract");
    EXPECT_TRUE(LevelManager::Instance->IsTestLaunch());
    world.Step();
    Tap();
    LevelHandlers::Win();
    Level()->NextLevel();
    ASSERT_TRUE(StepUntilScene("RouteLose"));

    // The test launch counts from 3 to 4 in memory alone; the key is still absent after the step
    // to the next level.
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 4);
    EXPECT_FALSE(PlayerPrefs::HasKey(LevelManager::LevelKey));
    EXPECT_EQ(reports.at(0).levelId, "level_3");
}

TEST_F(LevelFlow, ANegativeLaunchLevelStoresOneAtEveryLoadWhileTheGameCountsOn) {
    PlayerPrefs::SetInt(LevelManager::LevelKey, 2);
    LevelManager::LaunchLevelOverride = -1;
    Launch("RouteWalk");
    // The stored 2 still chose RouteWalk as the level to play, but the store itself now holds 1.
    EXPECT_EQ(PlayerPrefs::GetInt(LevelManager::LevelKey), 1);

    world.Step();
    Level()->NextLevel();
    ASSERT_TRUE(StepUntilScene("RouteAttract"));
    // Play goes from 2 to 3 in memory while the store is back at 1, so the two numbers part here
    // on purpose.
    EXPECT_EQ(LevelManager::Instance->CurrentLevel(), 3);
    EXPECT_EQ(PlayerPrefs::GetInt(LevelManager::LevelKey), 1);
}

TEST_F(LevelFlow, RestartAfterADefeatSendsNoSecondReportAndReplaysTheLevel) {
    Launch("RouteShoot");
    Tap();
    LevelHandlers::Defeat();
    // The reloaded scene has the same names, so only the instance id can tell the new runner from
    // the old one.
    uint64_t before = world.Find("Runner")->instanceId();
    Level()->Restart();
    world.StepSeconds(0.6);  // the restart delay of 0.5 s of real time, and the load

    EXPECT_NE(world.Find("Runner")->instanceId(), before);
    EXPECT_EQ(world.world().activeScene()->name, "RouteShoot");
    // The start and the defeat; a third entry would mean that the restart had reported a level
    // already finished.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].result, 1);
    EXPECT_EQ(engine::Log::Errors(), 0);
}

TEST_F(LevelFlow, ARestartWaitsInRealTimeAndTheNextLevelInGameTime) {
    Launch("RouteShoot");
    HoldRunner();
    Tap();
    LevelHandlers::Win();
    world.Step();  // the return to normal speed is done
    // Must follow the step above: a return to normal speed still under way could set the scale
    // again and let game time run.
    engine::Time::timeScale(0.0f);

    Level()->NextLevel();
    world.StepSeconds(2.0);
    EXPECT_EQ(world.world().activeScene()->name, "RouteShoot");  // game time stands still
    // The new level number is stored only after the wait, so a stopped clock leaves the key absent
    // too.
    EXPECT_FALSE(PlayerPrefs::HasKey(LevelManager::LevelKey));

    // The scene name stays RouteShoot whether or not the reload happens, so the changed id is the
    // proof that the real-time wait ended.
    uint64_t before = Level()->instanceId();
    Level()->Restart();
    world.StepSeconds(0.6);
    ASSERT_NE(Level(), nullptr);
    EXPECT_EQ(world.world().activeScene()->name, "RouteShoot");
    EXPECT_NE(Level()->instanceId(), before);
}

TEST_F(LevelFlow, AReloadedLevelLeavesNoSubscriptionOfTheOldOneBehind) {
    Launch("RouteShoot");
    world.Step();
    // The events are static and outlive the scene. Equal counts after the reload mean that the old
    // level left and the new one joined; one missed removal would leave a count higher.
    const int wins = LevelHandlers::WinLevelEvent.Count(), defeats = LevelHandlers::DefeatLevelEvent.Count();
    const int starts = LevelHandlers::StartLevelEvent.Count(), clicks = InputHandlers::ClickEvent.Count();

    Level()->Restart();
    world.StepSeconds(0.6);
    ASSERT_EQ(world.world().activeScene()->name, "RouteShoot");
    EXPECT_EQ(LevelHandlers::WinLevelEvent.Count(), wins);
    EXPECT_EQ(LevelHandlers::DefeatLevelEvent.Count(), defeats);
    EXPECT_EQ(LevelHandlers::StartLevelEvent.Count(), starts);
    EXPECT_EQ(InputHandlers::ClickEvent.Count(), clicks);
}

TEST_F(LevelFlow, RestartWhilePlayingSendsOneManualRestartReport) {
    Launch("RouteShoot");
    Tap();
    Level()->Restart();
    // No frame passes between the two calls, so the second comes while the first restart is still
    // waiting. It must not send another report.
    Level()->Restart();

    ASSERT_EQ(Count("finish"), 1);
    EXPECT_EQ(reports.back().result, 2);
    EXPECT_EQ(engine::Log::Errors(), 0);
}

TEST_F(LevelFlow, OnlyTheFirstTapStartsTheLevel) {
    Launch("RouteShoot");
    Tap();
    world.Step(5, 0.01);
    Tap();
    // A click on a running level is ignored without an error, unlike the direct StartLevel call
    // further down, which is logged.
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Info, "Level start: 1"), 1);
    EXPECT_EQ(engine::Log::Errors(), 0);

    LevelHandlers::StartLevel();  // a start from elsewhere is a broken order of calls
    EXPECT_EQ(engine::Log::Errors("Level alredy started!"), 1);
    EXPECT_EQ(Starts(), 1);
}

TEST_F(LevelFlow, ATapInTheLevelsFirstFrameDoesNotStartItButTheNextOneDoes) {
    ASSERT_TRUE(world.Load("RouteShoot"));
    // Unlike Tap() this goes through the real input path, so it also covers the tap area and its
    // click delay.
    world.Tap(270, 480);  // reaches the tap area in the first frame's input phase
    world.Step();
    EXPECT_FALSE(Level()->_isStarted);
    world.Step(5);  // past the click delay
    world.Tap(270, 480);
    world.Step();
    EXPECT_TRUE(Level()->_isStarted);
}

TEST_F(LevelFlow, ThePlayTimeIsReportedInWholeSeconds) {
    Launch("RouteShoot");
    HoldRunner();
    Tap();
    // 129 steps of 0.1 s. The report cuts 12.9 down to 12 where rounding would give 13, while the
    // log line keeps the fraction.
    world.StepSeconds(12.9, 0.1);
    LevelHandlers::Win();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].time, 12);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Info, "Level end: 1 Result: win Playtime: 12.9"), 1);
}

TEST_F(LevelFlow, ALevelPlayedAloneSendsNoReportAndItsNextLevelReloadsIt) {
    ASSERT_TRUE(world.Load("RouteWalk"));
    world.Step(3);
    Tap();
    LevelHandlers::Win();
    // The start scene was never loaded, so no level number was handed on and the id stays 0.
    EXPECT_EQ(Level()->_levelResultSender->LevelId(), 0);
    uint64_t before = world.Find("Runner")->instanceId();

    Level()->NextLevel();
    world.StepSeconds(1.2);  // 0.5 s of game time, then 0.5 s of real time
    // With no level to go on to, NextLevel ends in a restart of the same scene, which is why both
    // waits have to pass: 0.5 + 0.5 = 1.0 s, inside the 1.2 s played.
    EXPECT_EQ(world.world().activeScene()->name, "RouteWalk");
    EXPECT_NE(world.Find("Runner")->instanceId(), before);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(engine::RunState::levelId(), "level_0");
}

TEST_F(LevelFlow, TheReporterNamesEveryBrokenOrderOfCalls) {
    ASSERT_TRUE(world.LoadJson(R"({"name": "Empty", "objects": []})"));
    LevelResultSender sender(true);
    sender.SendFinishLevel(LevelResult::Lose);
    EXPECT_EQ(engine::Log::Errors("Level not started!"), 1);
    ASSERT_EQ(reports.size(), 1u);  // the finish goes on, from start time 0
    EXPECT_EQ(reports[0].levelId, "level_0");

    sender.SendFinishLevel(LevelResult::Win);
    EXPECT_EQ(engine::Log::Errors("Level alredy finishd!"), 1);
    // A start after a finish is accepted; only the repeated one is refused.
    sender.SendStartLevel();
    sender.SendStartLevel();
    EXPECT_EQ(engine::Log::Errors("Level alredy started!"), 1);
    // One finish and one start: the two refused calls are logged but add no report.
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(LevelFlow, WithoutAPublisherTheLevelGoesOn) {
    // Set before the launch, so that neither the start nor the finish has anywhere to send its
    // report.
    engine::Publisher::SetInstance(nullptr);
    Launch("RouteShoot");
    Tap();
    LevelHandlers::Win();
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Info, "Level end: 1 Result: win"), 1);
    EXPECT_EQ(engine::Log::Errors(), 0);
}

TEST(StartSceneTest, TheGamesStartSceneHoldsTheLevelManagerAndTheTuning) {
    testing_support::TestWorld world;  // the game's own assets
    ASSERT_TRUE(world.Load("Start")) << frame_test::ErrorLines();
    EXPECT_NE(engine::FindObjectOfType<LevelManager>(), nullptr);
    // This field carries the level of a test launch, as the counter test sets it, so the game's
    // own scene must keep it at 0 or players would begin in a test launch.
    EXPECT_EQ(engine::FindObjectOfType<LevelManager>()->_level, 0);
    EXPECT_NE(engine::FindObjectOfType<PlayerSettings>(), nullptr);
}

}  // namespace
