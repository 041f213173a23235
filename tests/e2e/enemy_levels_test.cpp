// The real program, headless, on the levels of the enemy variants and on the first fight level
// with its tutorial: the autoplay answers the tutorials and wins, and the report's "kills" is the
// number of enemies the level holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;
using testing_support::EnemiesIn;
using testing_support::LevelOf;

class EnemyLevels : public ::testing::TestWithParam<const char*> {
protected:
    testing_support::ProgramRun run_;
};

TEST_P(EnemyLevels, TheAutoplayWinsWithEveryEnemyOfTheLevelKilled) {
    const std::string scene = GetParam();
    const int enemies = EnemiesIn(testing_support::SceneJson(scene));
    ASSERT_GT(enemies, 0);
    ASSERT_EQ(run_.Run("--headless --assets " TETHERLINE_ASSETS " --autoplay --until-finished --seconds 90 --level " +
                       std::to_string(LevelOf(scene))),
              0);
    const Json report = run_.Report();
    EXPECT_EQ(report["scene"], scene);
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["kills"], enemies);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

// Level4 and Level14 stop time for their tutorials: a run that did not answer them would never end.
INSTANTIATE_TEST_SUITE_P(Level, EnemyLevels, ::testing::Values("Level4", "Level14", "Level15", "Level16"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(EnemyLevelsReport, CountsNoKillsWhereNoEnemyDied) {
    // Only the starting tap: the first enemy to reach the player wins its fight.
    testing_support::ProgramRun run;
    ASSERT_EQ(run.Run("--headless --assets " TETHERLINE_ASSETS " --until-finished --seconds 40 --level " +
                          std::to_string(LevelOf("Level15")),
                      "1.0 270 480\n"),
              0);
    EXPECT_EQ(run.Report()["result"], "lose");
    EXPECT_EQ(run.Report()["kills"], 0);
}

TEST(EnemyLevelsReport, TheFightTutorialHoldsTheGameUntilAnEnemyIsTapped) {
    // Only the starting tap: at Level4's first fight point time stands still, for as long as it takes.
    testing_support::ProgramRun run;
    ASSERT_EQ(run.Run("--headless --assets " TETHERLINE_ASSETS " --until-finished --seconds 30 --level " +
                          std::to_string(LevelOf("Level4")),
                      "1.0 270 480\n"),
              0);
    EXPECT_EQ(run.Report()["result"], "none");
    EXPECT_LT(run.Report()["game_time"].get<double>(), 10) << "30 s of real time, nearly none of it played";
}

}  // namespace
