// The real program, headless, on the late campaign (Level24 to Level30): the autoplay wins each
// level with every enemy of it killed, in the half to a minute and a half a late level lasts, and
// a player who only taps to start falls at the finale's first aim, which allows less time than
// the early levels' aims do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;
using testing_support::EnemiesIn;
using testing_support::LevelOf;

float TimeToShootOf(const Json& scene) {
    for (const Json& obj : scene["objects"])
        for (const Json& component : obj.value("components", Json::array()))
            if (component.value("type", "") == "PlayerSettings") return component.value("_timeToShoot", 0.0f);
    return 0;
}

class LateLevels : public ::testing::TestWithParam<const char*> {
protected:
    testing_support::ProgramRun run_;
};

TEST_P(LateLevels, TheAutoplayWinsWithEveryEnemyOfTheLevelKilled) {
    const std::string scene = GetParam();
    const int level = LevelOf(scene);
    ASSERT_GT(level, 0) << scene << " is not in the build list";
    const int enemies = EnemiesIn(testing_support::SceneJson(scene));
    ASSERT_GE(enemies, 10) << "a late level has more enemies than the early ones";
    ASSERT_EQ(run_.RunLevel(level, "--autoplay --until-finished --seconds 120"), 0);
    const Json report = run_.Report();
    EXPECT_EQ(report["scene"], scene);
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["kills"], enemies);
    // Headless real time is the frames played, not the machine's clock: the level's own length.
    EXPECT_GE(report["real_time"].get<double>(), 50);
    EXPECT_LE(report["real_time"].get<double>(), 90);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

// One test per level, so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Level, LateLevels,
                         ::testing::Values("Level24", "Level25", "Level26", "Level27", "Level28", "Level29",
                                           "Level30"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(LateLevelsAim, AnOnlyTapThatStartsTheFinaleFallsAtItsFirstAim) {
    // The finale opens with a pull towards an enemy: without a second tap the hook never leaves,
    // and the aim runs out after the level's shorter time to shoot.
    const Json scene = testing_support::SceneJson("Level30");
    ASSERT_GT(TimeToShootOf(scene), 0);
    ASSERT_LT(TimeToShootOf(scene), 3.5f) << "the early levels' time to shoot";
    testing_support::ProgramRun run;
    ASSERT_EQ(run.RunLevel(LevelOf("Level30"), "--until-finished --seconds 40", "1.0 270 480\n"), 0);
    EXPECT_EQ(run.Report()["result"], "lose");
    EXPECT_EQ(run.Report()["kills"], 0);
    const std::vector<Json> finished = run.Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["result"], 1);
    EXPECT_LT(finished[0]["time"].get<int>(), 10);
    EXPECT_EQ(run.LogLines("ERROR"), 0);
}

}  // namespace
