// The real program, headless, on each level that hands over a weapon (pistol, shotgun, knives,
// axe): the autoplay fires it with taps and wins, and a player who only taps to start is killed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;

struct WeaponLevel {
    int level;
    const char* weapon;  // the weapon type's name, as the registry logs it
};

class WeaponLevels : public ::testing::TestWithParam<WeaponLevel> {
protected:
    int Run(const std::string& flags, const std::string& taps = "") { return run_.RunLevel(GetParam().level, flags, taps); }
    std::vector<Json> Finished() const { return run_.Finished(); }

    testing_support::ProgramRun run_;
};

TEST_P(WeaponLevels, TheAutoplayWinsWithTheWeaponItIsGiven) {
    ASSERT_EQ(Run("--autoplay --until-finished --seconds 90"), 0);
    EXPECT_EQ(run_.Report()["scene"], "Level" + std::to_string(GetParam().level));
    EXPECT_EQ(run_.Report()["result"], "win");
    ASSERT_EQ(Finished().size(), 1u);
    EXPECT_EQ(Finished()[0]["result"], 0);
    EXPECT_EQ(run_.LogLines(std::string("tryGet ") + GetParam().weapon), 1);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

TEST_P(WeaponLevels, AnOnlyTapThatStartsTheLevelIsLostToAnEnemysAttack) {
    // The weapon flies into the hand, but without a tap it never fires.
    ASSERT_EQ(Run("--until-finished --seconds 40", "1.0 270 480\n"), 0);
    EXPECT_EQ(run_.Report()["result"], "lose");
    const std::vector<Json> finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["result"], 1);
    EXPECT_LT(finished[0]["time"].get<int>(), 12);
    EXPECT_EQ(run_.LogLines("ERROR"), 0);
}

INSTANTIATE_TEST_SUITE_P(Level, WeaponLevels,
                         ::testing::Values(WeaponLevel{8, "Gun"}, WeaponLevel{9, "Shotgun"}, WeaponLevel{10, "Knife"},
                                           WeaponLevel{11, "Axe"}),
                         [](const ::testing::TestParamInfo<WeaponLevel>& info) {
                             return std::to_string(info.param.level) + info.param.weapon;
                         });

}  // namespace
