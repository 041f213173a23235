// The real program, headless, on each fight level of the build list: the autoplay fights its way
// to the win, and a player who only taps to start is killed by the first enemy to reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;

class FightLevels : public ::testing::TestWithParam<int> {
protected:
    int Run(const std::string& flags, const std::string& taps = "") { return run_.RunLevel(GetParam(), flags, taps); }
    std::vector<Json> Finished() const { return run_.Finished(); }

    testing_support::ProgramRun run_;
};

TEST_P(FightLevels, TheAutoplayFightsThroughToTheWin) {
    ASSERT_EQ(Run("--autoplay --until-finished --seconds 90"), 0);
    EXPECT_EQ(run_.Report()["scene"], "Level" + std::to_string(GetParam()));
    EXPECT_EQ(run_.Report()["result"], "win");
    ASSERT_EQ(Finished().size(), 1u);
    EXPECT_EQ(Finished()[0]["result"], 0);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

// Level4's fight tutorial holds the game at its first fight point until a tap on an enemy, so only
// the fight levels after it are lost this way.
class FightLevelsWithoutTutorial : public FightLevels {};

TEST_P(FightLevelsWithoutTutorial, AnOnlyTapThatStartsTheLevelIsLostToAnEnemysAttack) {
    // Each of these levels opens with a fight point a few steps on, and a fight point ends only
    // when its enemies are dead: without another tap no aim ever begins, so only an attack can
    // end the level, a few seconds after the start.
    ASSERT_EQ(Run("--until-finished --seconds 40", "1.0 270 480\n"), 0);
    EXPECT_EQ(run_.Report()["result"], "lose");
    const std::vector<Json> finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["level_id"], "level_" + std::to_string(GetParam()));
    EXPECT_EQ(finished[0]["result"], 1);
    EXPECT_LT(finished[0]["time"].get<int>(), 10);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Level, FightLevels, ::testing::Values(4, 5, 6, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });
INSTANTIATE_TEST_SUITE_P(Level, FightLevelsWithoutTutorial, ::testing::Values(5, 6, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
