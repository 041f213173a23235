// The real program, headless, on each level with props: the autoplay, which hooks and throws the
// props lying about, wins, and a player who only taps to start is killed by the first enemy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;

class PropLevels : public ::testing::TestWithParam<int> {
protected:
    int Run(const std::string& flags, const std::string& taps = "") { return run_.RunLevel(GetParam(), flags, taps); }
    std::vector<Json> Finished() const { return run_.Finished(); }

    testing_support::ProgramRun run_;
};

TEST_P(PropLevels, TheAutoplayWinsWithTheProps) {
    ASSERT_EQ(Run("--autoplay --until-finished --seconds 90"), 0);
    EXPECT_EQ(run_.Report()["scene"], "Level" + std::to_string(GetParam()));
    EXPECT_EQ(run_.Report()["result"], "win");
    ASSERT_EQ(Finished().size(), 1u);
    EXPECT_EQ(Finished()[0]["result"], 0);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

TEST_P(PropLevels, AnOnlyTapThatStartsTheLevelIsLostToAnEnemysAttack) {
    ASSERT_EQ(Run("--until-finished --seconds 40", "1.0 270 480\n"), 0);
    EXPECT_EQ(run_.Report()["result"], "lose");
    const std::vector<Json> finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["level_id"], "level_" + std::to_string(GetParam()));
    EXPECT_EQ(finished[0]["result"], 1);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Level, PropLevels, ::testing::Values(12, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}  // namespace
