// The real program, headless, on the middle of the campaign (Level17 to Level23, each putting
// together what the levels before taught): the autoplay wins each with every enemy of the level
// killed, and a player who only taps to start is killed at the first fight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;
using testing_support::EnemiesIn;
using testing_support::LevelOf;

// One test per level, so that ctest runs them side by side.
class MidLevels : public ::testing::TestWithParam<const char*> {
protected:
    testing_support::ProgramRun run_;
};

TEST_P(MidLevels, TheAutoplayWinsWithEveryEnemyOfTheLevelKilled) {
    const std::string scene = GetParam();
    const int level = LevelOf(scene);
    ASSERT_GT(level, 0) << scene << " is not in the build list";
    const int enemies = EnemiesIn(testing_support::SceneJson(scene));
    ASSERT_GT(enemies, 0);
    ASSERT_EQ(run_.RunLevel(level, "--autoplay --until-finished --seconds 120"), 0);
    const Json report = run_.Report();
    EXPECT_EQ(report["scene"], scene);
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["kills"], enemies);
    const std::vector<Json> finished = run_.Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["result"], 0);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Level, MidLevels,
                         ::testing::Values("Level17", "Level18", "Level19", "Level20", "Level21", "Level22",
                                           "Level23"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(MidLevelsStartOnly, AnOnlyTapThatStartsTheLevelIsLostAtTheFirstFight) {
    // Level20's first fight hands over the knives and sends chargers: without a tap none is thrown.
    testing_support::ProgramRun run;
    ASSERT_EQ(run.RunLevel(LevelOf("Level20"), "--until-finished --seconds 40", "1.0 270 480\n"), 0);
    EXPECT_EQ(run.Report()["result"], "lose");
    EXPECT_EQ(run.Report()["kills"], 0);
    const std::vector<Json> finished = run.Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["level_id"], "level_" + std::to_string(LevelOf("Level20")));
    EXPECT_EQ(finished[0]["result"], 1);
}

}  // namespace
