// The careless player (--autoplay --careless SEED) on the real program: it plays like the
// autoplay, but late and with one tap in five off target, so it loses what the autoplay wins, and
// the same seed always plays the same run.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramRun.h"

namespace {

using testing_support::ProgramRun;

// Level 7 is the last of the first fights: ten enemies, in groups, that a slow finger lets through.
constexpr int kFightLevel = 7;

TEST(CarelessPlayer, LosesAFightLevelTheAutoplayWins) {
    ProgramRun run;
    ASSERT_EQ(run.RunLevel(kFightLevel, "--autoplay --until-finished --seconds 120"), 0);
    ASSERT_EQ(run.Report()["result"], "win");
    int lost = 0;
    for (int seed : {1, 2, 3}) {
        ASSERT_EQ(run.RunLevel(kFightLevel,
                               "--autoplay --careless " + std::to_string(seed) + " --until-finished --seconds 120"),
                  0);
        const std::string result = run.Report()["result"];
        EXPECT_TRUE(result == "win" || result == "lose") << "seed " << seed << ": " << result;
        lost += result == "lose";
        EXPECT_EQ(run.LogLines("ERROR"), 0);
    }
    EXPECT_GE(lost, 2) << "of three careless runs";
}

TEST(CarelessPlayer, TheSameSeedPlaysTheSameRunAndAnotherSeedAnother) {
    ProgramRun run;
    auto play = [&](int seed) {
        EXPECT_EQ(run.RunLevel(5, "--autoplay --careless " + std::to_string(seed) + " --until-finished --seconds 120"),
                  0);
        const nlohmann::json report = run.Report();
        return report["result"].get<std::string>() + " " + std::to_string(report["frames"].get<int>()) + " " +
               std::to_string(report["kills"].get<int>());
    };
    const std::string first = play(3);
    EXPECT_EQ(play(3), first);
    EXPECT_NE(play(4), first);
}

TEST(CarelessPlayer, NeedsTheAutoplayAndASeed) {
    ProgramRun run;
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {"--careless 3", "--careless needs --autoplay"},
        {"--autoplay --careless -1", "--careless needs a seed"},
        {"--autoplay --careless 4294967296", "--careless needs a seed"},
        {"--autoplay --careless three", "--careless needs a seed"},
        {"--autoplay --careless", "--careless needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run.Run(std::string("--headless --seconds 1 ") + c.args), 2);
        EXPECT_NE(run.Read("err.txt").find(c.error), std::string::npos) << run.Read("err.txt");
    }
}

}  // namespace
