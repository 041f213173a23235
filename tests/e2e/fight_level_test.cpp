// A fight level on its own (Level5: Level4's fight tutorial would hold the game at its first
// fight point until a tap on an enemy): a player who only taps to start stands at the fight point
// until the enemies walk up and the first attack kills, long before any aim could time out; a tap
// after the death fires nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ProgramRun.h"

namespace {

using Json = nlohmann::json;

TEST(FightLevel, AnOnlyTapThatStartsTheLevelIsLostToAnEnemysAttack) {
    testing_support::ProgramRun run;
    ASSERT_EQ(run.Run("--headless --assets " TETHERLINE_ASSETS " --scene Level5 --until-finished --seconds 30",
                      "1.0 270 480\n6.2 270 700\n"),  // and a tap on the dead player's view
              0);
    const Json report = run.Report();
    EXPECT_EQ(report["result"], "lose");
    // The walk to the fight point, the enemies' approach and one attack: a few seconds. The route's
    // first aim lies beyond the fight, so a timed-out aim cannot be what lost it.
    EXPECT_LT(report["real_time"].get<double>(), 1.0 + 8.0);
    EXPECT_EQ(run.LogLines("ERROR"), 0);
}

}  // namespace
