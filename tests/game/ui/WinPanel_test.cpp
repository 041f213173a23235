// The win screen's kill count: the counter hears the enemies of the first frame only, and the
// panel counts up to it in real time.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "game/frame/Handlers.h"
#include "game/ui/WinPanel.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using namespace game;

// Bare enemies: the counter needs only their death events.
const char* kWinScreen = R"({"name": "Win", "objects": [
  {"name": "E0", "components": [{"type": "Enemy"}]},
  {"name": "E1", "components": [{"type": "Enemy"}]},
  {"name": "E2", "components": [{"type": "Enemy"}]},
  {"name": "Canvas", "id": "ui", "components": [{"type": "Canvas"}, {"type": "RectTransform"}, {"type": "KillCounter"}],
   "children": [
     {"name": "WinPanel", "id": "win", "components": [{"type": "RectTransform"}, {"type": "WinPanel", "_textCount": "#win/Count"}],
      "children": [{"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Text", "text": ""}]}]}]}]})";

class WinScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tw.LoadJson(kWinScreen)) << engine::Log::Lines().back().text;
        tw.Step();  // the end of the first frame: the counter listens
        counter = tw.Find("Canvas")->GetComponent<KillCounter>();
    }
    Enemy* Unit(const char* name) { return tw.Find(name)->GetComponent<Enemy>(); }
    // The text sits under WinPanel, which Find does not see while it is hidden, so this works only
    // after the win.
    std::string Count() { return tw.Find("Count")->GetComponent<engine::Text>()->text(); }
    ui_test::UiWorld tw;
    KillCounter* counter = nullptr;
};

TEST_F(WinScreen, CountsUpToTheKillsInRealTimeAndStays) {
    for (int kills : {0, 3}) {
        // Runs again on top of the framework's own call: each pass needs live enemies, a hidden
        // panel and a zero count, and `counter` must point into the newly loaded scene.
        SetUp();
        SCOPED_TRACE(testing::Message() << kills << " kills");
        EXPECT_EQ(tw.Find("WinPanel"), nullptr) << "hidden until the win";
        for (int i = 0; i < kills; ++i) Unit(("E" + std::to_string(i)).c_str())->Kill();
        ASSERT_EQ(counter->KillsCount(), kills);
        engine::Time::timeScale(0);  // the count does not wait for game time
        LevelHandlers::Win();
        ASSERT_NE(tw.Find("WinPanel"), nullptr);
        // Read before any frame runs: the scene gives an empty text, so the X0 expected first must
        // be set by the win itself.
        std::vector<std::string> shown{Count()};
        // Six waits make 0.72 s. Only changes are recorded, so 3 kills must give X0, X1, X2, X3: a
        // number skipped within one 0.12 s wait breaks the list, and so does a count that runs
        // past the end.
        for (int step = 0; step < 6; ++step) {
            tw.StepSeconds(0.12);
            if (Count() != shown.back()) shown.push_back(Count());
        }
        std::vector<std::string> expected;
        for (int i = 0; i <= kills; ++i) expected.push_back("X" + std::to_string(i));
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(WinScreen, EnemiesThatComeAfterTheFirstFrameAreNotCounted) {
    // The copy is made after SetUp's frame, when the counter has already taken its enemies, so its
    // death must leave the count at 0.
    GameObject* late = Instantiate(tw.Find("E0"));
    tw.Step();
    late->GetComponent<Enemy>()->Kill();
    EXPECT_EQ(counter->KillsCount(), 0);
    Unit("E1")->Kill();
    Unit("E1")->Kill();  // dies once
    EXPECT_EQ(counter->KillsCount(), 1);
    EXPECT_EQ(LevelKills(), 1) << "what the run report reads";
}

TEST(LevelKills, IsZeroWithoutACounter) {
    ui_test::UiWorld tw;
    // An enemy but no KillCounter: a death does happen, and LevelKills must still give 0.
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Bare", "objects": [{"name": "E", "components": [{"type": "Enemy"}]}]})"));
    tw.Step();
    tw.Find("E")->GetComponent<Enemy>()->Kill();
    EXPECT_EQ(LevelKills(), 0);
}

}  // namespace
