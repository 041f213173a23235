// The real program, headless, on the player's test route: taps at the right moments win; the first
// tap alone starts the level and the aim times out.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramRun.h"

namespace {

class PlayerRouteRun : public ::testing::Test {
protected:
    /// The result the report names after a run with these taps ("T X Y" lines).
    std::string Play(const std::string& taps) {
        EXPECT_EQ(run_.Run("--headless --scene " TETHERLINE_SOURCE_DIR
                           "/tests/assets/scenes/PlayerRoute.json --until-finished --seconds 30",
                           taps),
                  0);
        nlohmann::json report = run_.Report();
        return report.is_object() ? report.value("result", "") : "no report";
    }
    int ErrorLines() const { return run_.LogLines("ERROR"); }

    testing_support::ProgramRun run_;
};

TEST_F(PlayerRouteRun, WellTimedTapsWin) {
    // The start, the shot at the lit point over the street, the pull to the high roof.
    EXPECT_EQ(Play("0.5 270 480\n1.9 270 480\n4.0 270 480\n"), "win");
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(PlayerRouteRun, WithoutTheShotTheAimTimesOutAndLoses) { EXPECT_EQ(Play("0.5 270 480\n"), "lose"); }

}  // namespace
