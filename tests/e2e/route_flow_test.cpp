// The level flow end to end: the real program, headless, on the test assets (a start scene and
// route levels whose body follows the route by itself), read through its report, analytics log,
// stored progress and log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;

class RouteFlow : public ::testing::Test {
protected:
    /// Runs the program on the test assets with these taps and extra flags; returns its exit code.
    int Run(const std::string& taps, const std::string& flags) {
        return run_.Run("--headless --assets " TETHERLINE_SOURCE_DIR "/tests/assets " + flags, taps);
    }
    Json Report() const { return run_.Report(); }
    std::vector<Json> Analytics() const { return run_.Analytics(); }
    Json Prefs() const { return run_.Prefs(); }
    int LogLines(const std::string& fragment) const { return run_.LogLines(fragment); }

    testing_support::ProgramRun run_;
};

TEST_F(RouteFlow, NothingIsReportedBeforeTheFirstTap) {
    ASSERT_EQ(Run("1.0 270 480\n", "--seconds 0.9"), 0);
    EXPECT_TRUE(Analytics().empty());
    EXPECT_EQ(Report()["result"], "none");
    EXPECT_EQ(Report()["scene"], "RouteShoot");
}

TEST_F(RouteFlow, TheFirstTapStartsLevelOneWhoseRouteWins) {
    ASSERT_EQ(Run("1.0 270 480\n1.2 270 480\n", "--until-finished --seconds 30"), 0);
    std::vector<Json> lines = Analytics();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[0]["level_id"], "level_1");
    EXPECT_EQ(lines[1]["event"], "level_finished");
    EXPECT_EQ(lines[1]["result"], 0);
    Json report = Report();
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["level_id"], "level_1");
    EXPECT_LT(report["real_time"].get<double>(), 29.0);  // --until-finished ended the run
    EXPECT_EQ(LogLines("Level start: 1"), 1);
}

TEST_F(RouteFlow, ATestLaunchReportsItsLevelAndStoresNothing) {
    ASSERT_EQ(Run("1.0 270 480\n", "--level 3 --until-finished --seconds 30"), 0);
    Json report = Report();
    EXPECT_EQ(report["level_id"], "level_3");
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["scene"], "RouteAttract");
    ASSERT_FALSE(Analytics().empty());
    EXPECT_EQ(Analytics()[0]["level_id"], "level_3");
    EXPECT_FALSE(Prefs().contains("CurrentLevel"));
}

TEST_F(RouteFlow, ALostRouteReportsLose) {
    ASSERT_EQ(Run("1.0 270 480\n", "--level 4 --until-finished --seconds 30"), 0);
    EXPECT_EQ(Report()["result"], "lose");
    ASSERT_EQ(Analytics().size(), 2u);
    EXPECT_EQ(Analytics()[1]["result"], 1);
}

TEST_F(RouteFlow, ALevelSceneAloneSendsNoReportAndItsNextLevelReloadsIt) {
    ASSERT_EQ(Run("0.5 270 480\n", "--scene RouteWalk --seconds 6"), 0);
    EXPECT_TRUE(Analytics().empty());
    Json report = Report();
    EXPECT_EQ(report["scene"], "RouteWalk");
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["level_id"], "level_0");
    EXPECT_EQ(LogLines("Route runner ready in RouteWalk"), 2);
}

}  // namespace
