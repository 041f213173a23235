// The stored level number never wraps, in normal play or in a test launch.
#include <climits>

#include "tests/game/frame/FrameFixture.h"

namespace {

TEST(LevelCounter, TheLevelNumberStopsAtTheLargestOneInsteadOfWrapping) {
    std::vector<frame_test::Report> reports;
    frame_test::RunStatics statics(reports);
    testing_support::TestWorld tw;
    tw.world().SetBuildList({"Start", "Level1", "Level2"});
    auto* manager = engine::GameObject::Create("LevelManager")->AddComponent<game::LevelManager>();

    // One below the limit: the first save may still count up to INT_MAX, the second has to stay
    // there, where a plain signed increment would overflow.
    manager->_currentLevel = INT_MAX - 1;
    manager->SaveProgress();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::LevelManager::LevelKey), INT_MAX);
    manager->SaveProgress();
    EXPECT_EQ(manager->CurrentLevel(), INT_MAX);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(game::LevelManager::LevelKey), INT_MAX) << "stored, not -2147483648";

    manager->_level = INT_MAX;  // --level 2147483647
    // The test launch keeps its own number, so it is checked at the limit as well.
    manager->_currentTestLevel = INT_MAX;
    manager->SaveProgress();
    EXPECT_EQ(manager->CurrentLevel(), INT_MAX);
    // Start holds index 0 of the three scenes, which leaves 1 and 2 to be drawn; either passes.
    int drawn = manager->SelectLevel(INT_MAX);
    EXPECT_TRUE(drawn == 1 || drawn == 2) << "the largest number still draws a level scene, got " << drawn;
}

}  // namespace
