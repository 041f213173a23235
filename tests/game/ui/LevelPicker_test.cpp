// The start panel's "replay level N" on the real level interface: hidden until the campaign is won,
// its arrows, the replay of a campaign level with the stored progress kept, and the tap beside it.
#include "game/ui/LevelPicker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/frame/CurrentLevel.h"
#include "game/frame/Handlers.h"
#include "game/frame/LevelManager.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using namespace game;
using engine::PlayerPrefs;

// Three campaign levels: a stored level of 4 or more is a won campaign.
const std::vector<std::string> kBuild = {"Start", "Level1", "Level2", "Level3"};
constexpr int kLastLevel = 3;

class LevelPickerTest : public ::testing::Test {
protected:
    LevelPickerTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("tetherline_picker_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        NewWorld();
    }
    ~LevelPickerTest() override {
        world.reset();
        PlayerPrefs::Close();
        LevelManager::LaunchLevelOverride = 0;
        std::filesystem::remove_all(dataDir);
    }

    /// A fresh world with the three-level build list, for each case of a table.
    void NewWorld() {
        world.reset();
        lastLevel = nullptr;
        world = std::make_unique<ui_test::UiWorld>();
        world->world().SetBuildList(kBuild);
    }
    /// Writes prefs.json as it stands on disk before the game reads it.
    void StoreRaw(const std::string& json) {
        std::ofstream(dataDir / "prefs.json") << json;
        PlayerPrefs::Open(dataDir.string());
    }
    void Store(int level) { StoreRaw("{\"CurrentLevel\": " + std::to_string(level) + "}"); }

    /// From the start scene to the first level scene, its tap subscribers in place.
    void Launch() {
        ASSERT_TRUE(world->Load("Start"));
        ASSERT_TRUE(StepUntilLevelLoaded()) << "no level scene after the start scene";
    }
    /// Frames until a new level scene has loaded and taken its first frame.
    bool StepUntilLevelLoaded(int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            world->Step();
            CurrentLevel* level = engine::FindObjectOfType<CurrentLevel>();
            if (level && level != lastLevel && level->_levelResultSender) {
                lastLevel = level;
                return true;
            }
        }
        return false;
    }
    std::string Scene() { return world->world().activeScene() ? world->world().activeScene()->name : ""; }
    LevelManager* Manager() { return engine::FindObjectOfType<LevelManager>(); }
    /// The picker when it is shown; null when it is hidden.
    LevelPicker* Picker() {
        engine::GameObject* go = world->Find("LevelPicker");
        return go ? go->GetComponent<LevelPicker>() : nullptr;
    }
    /// A part of the shown picker ("Previous", "Replay", "Replay/Label", "Next").
    template <class T>
    T* Part(const std::string& path) {
        engine::GameObject* go = world->Find("LevelPicker");
        if (!go) return nullptr;
        engine::Transform* t = go->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
    std::string Label() { return Part<engine::Text>("Replay/Label")->text(); }
    engine::CanvasGroup* Arrow(const char* name) { return Part<engine::CanvasGroup>(name); }
    /// A real tap at the centre of a picker part, as a finger gives it.
    void TapOn(const std::string& part) {
        engine::Vector2 c = Part<engine::RectTransform>(part)->ScreenCenter();
        world->Tap(c.x, c.y);
        world->Step();
    }
    bool LevelStarted() { return engine::FindObjectOfType<CurrentLevel>()->_isStarted; }
    int Stored() { return PlayerPrefs::GetInt(LevelManager::LevelKey, -1); }
    /// The scene the manager draws for `level` (past the last scene, from its seed).
    std::string SceneOf(int level) { return kBuild.at(Manager()->SelectLevel(level)); }
    /// Wins the level being played and goes on to the next, as the result button does.
    void WinAndContinue() {
        LevelHandlers::StartLevel();
        LevelHandlers::Win();
        engine::FindObjectOfType<CurrentLevel>()->NextLevel();
        ASSERT_TRUE(StepUntilLevelLoaded()) << "the next level never loaded";
    }

    std::filesystem::path dataDir;
    std::unique_ptr<ui_test::UiWorld> world;
    CurrentLevel* lastLevel = nullptr;
};

TEST_F(LevelPickerTest, StaysHiddenUntilTheCampaignIsWon) {
    struct Case {
        int stored;       // 0: nothing stored
        int launchLevel;  // --level N, 0 without
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{kLastLevel, 0}, Case{40, 2}, Case{40, 30}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", --level " + std::to_string(c.launchLevel));
        NewWorld();
        StoreRaw(c.stored ? "{\"CurrentLevel\": " + std::to_string(c.stored) + "}" : "{}");
        LevelManager::LaunchLevelOverride = c.launchLevel;
        Launch();
        EXPECT_NE(world->Find("StartPanel"), nullptr);
        EXPECT_EQ(Picker(), nullptr);
    }
}

TEST_F(LevelPickerTest, StaysHiddenInALevelPlayedWithoutTheStartScene) {
    Store(40);
    ASSERT_TRUE(world->Load("Level2"));
    world->Step(3);
    EXPECT_NE(world->Find("StartPanel"), nullptr);
    EXPECT_EQ(Picker(), nullptr);
}

TEST_F(LevelPickerTest, AWonCampaignOffersTheLastCampaignLevel) {
    for (int stored : {kLastLevel + 1, 40}) {
        SCOPED_TRACE(stored);
        NewWorld();
        Store(stored);
        Launch();
        ASSERT_NE(Picker(), nullptr);
        EXPECT_EQ(Picker()->ReplayLevel(), kLastLevel);
        EXPECT_EQ(Label(), "replay level 3");
        EXPECT_EQ(Manager()->CurrentLevel(), stored);
        EXPECT_EQ(Scene(), SceneOf(stored));
    }
}

TEST_F(LevelPickerTest, TheArrowsStopAtLevelOneAndAtTheLastLevelWithoutWrapping) {
    Store(40);
    Launch();
    ASSERT_NE(Picker(), nullptr);
    EXPECT_FALSE(Arrow("Next")->interactable) << "the last level is offered first";
    EXPECT_TRUE(Arrow("Previous")->interactable);

    std::vector<int> seen;
    for (int i = 0; i < kLastLevel + 1; ++i) {
        TapOn("Previous");
        seen.push_back(Picker()->ReplayLevel());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 1, 1, 1}));
    Picker()->Previous();  // as an action list bound elsewhere would call it
    EXPECT_EQ(Picker()->ReplayLevel(), 1);
    EXPECT_EQ(Label(), "replay level 1");
    EXPECT_FALSE(Arrow("Previous")->interactable);
    EXPECT_LT(Arrow("Previous")->alpha, 1.0f) << "a spent arrow is faded";
    EXPECT_TRUE(Arrow("Next")->interactable);

    seen.clear();
    for (int i = 0; i < kLastLevel + 1; ++i) {
        TapOn("Next");
        seen.push_back(Picker()->ReplayLevel());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 3, 3}));
    Picker()->Next();
    EXPECT_EQ(Picker()->ReplayLevel(), kLastLevel);
    EXPECT_EQ(Label(), "replay level 3");
    EXPECT_FALSE(Arrow("Next")->interactable);
    EXPECT_EQ(Arrow("Previous")->alpha, 1.0f);

    EXPECT_FALSE(LevelStarted()) << "taps on the arrows, spent ones too, do not start the level";
    EXPECT_EQ(Stored(), 40);
}

TEST_F(LevelPickerTest, AReplayKeepsTheStoredProgressAndItsWinLeadsBackToIt) {
    Store(40);
    Launch();
    ASSERT_EQ(Scene(), SceneOf(40));
    TapOn("Previous");
    TapOn("Replay");
    ASSERT_TRUE(StepUntilLevelLoaded());
    EXPECT_EQ(Scene(), "Level2");
    EXPECT_EQ(Manager()->CurrentLevel(), 2);
    EXPECT_EQ(engine::FindObjectOfType<CurrentLevel>()->_levelResultSender->LevelId(), 2) << "reported as level 2";
    EXPECT_EQ(Stored(), 40);
    EXPECT_EQ(Picker(), nullptr) << "no picker inside a replay";

    // A defeat in the replay plays the replayed level again.
    LevelHandlers::StartLevel();
    LevelHandlers::Defeat();
    engine::FindObjectOfType<CurrentLevel>()->Restart();
    ASSERT_TRUE(StepUntilLevelLoaded());
    EXPECT_EQ(Scene(), "Level2");
    EXPECT_EQ(Stored(), 40);

    WinAndContinue();
    EXPECT_EQ(Scene(), SceneOf(40));
    EXPECT_EQ(Stored(), 40);
    EXPECT_EQ(Manager()->CurrentLevel(), 40);
    EXPECT_FALSE(Manager()->IsTestLaunch());
    ASSERT_NE(Picker(), nullptr) << "the won campaign's panel again";
    EXPECT_EQ(Picker()->ReplayLevel(), kLastLevel);

    // Normal play goes on from there: the next win stores the next level.
    WinAndContinue();
    EXPECT_EQ(Stored(), 41);
    EXPECT_EQ(Scene(), SceneOf(41));
}

TEST_F(LevelPickerTest, ATapBesideTheButtonStartsTheNextLevelAndATapOnItDoesNot) {
    Store(40);
    Launch();
    const std::string seeded = Scene();
    // Between the lower arrow and the label: no part of the picker, so the tap area's.
    engine::Vector2 arrow[4], label[4];
    Part<engine::RectTransform>("Previous")->GetScreenCorners(arrow);
    Part<engine::RectTransform>("Replay")->GetScreenCorners(label);
    ASSERT_LT(arrow[1].x + 2, label[0].x) << "no gap to tap";
    engine::Vector2 gap{(arrow[1].x + label[0].x) * 0.5f, Part<engine::RectTransform>("Replay")->ScreenCenter().y};

    TapOn("Replay/Label");  // the label is the button's own
    EXPECT_FALSE(LevelStarted());
    ASSERT_TRUE(StepUntilLevelLoaded());
    EXPECT_EQ(Scene(), "Level3");

    // Back on the won campaign's panel after the replay's win, a tap in the gap plays on.
    WinAndContinue();
    ASSERT_EQ(Scene(), seeded);
    world->Tap(gap.x, gap.y);
    world->Step(2);
    EXPECT_TRUE(LevelStarted());
    EXPECT_EQ(world->Find("StartPanel"), nullptr);
    EXPECT_EQ(Scene(), seeded);
    EXPECT_EQ(Stored(), 40);
    EXPECT_FALSE(Manager()->IsTestLaunch());
}

TEST_F(LevelPickerTest, StoredValuesOfOtherTypesOrOutOfRangeNeitherCrashNorShowIt) {
    for (const char* value : {"\"40\"", "40.5", "true", "null", "[40]", "-7", "0", "99999999999"}) {
        SCOPED_TRACE(value);
        NewWorld();
        StoreRaw(std::string("{\"CurrentLevel\": ") + value + "}");
        Launch();
        EXPECT_EQ(Picker(), nullptr);
        EXPECT_EQ(Manager()->CurrentLevel(), 1);
    }
}

TEST_F(LevelPickerTest, TheLargestStoredLevelIsOfferedAndComesBackAfterAReplay) {
    Store(INT_MAX);
    Launch();
    ASSERT_NE(Picker(), nullptr);
    TapOn("Replay");
    ASSERT_TRUE(StepUntilLevelLoaded());
    EXPECT_EQ(Scene(), "Level3");
    WinAndContinue();
    EXPECT_EQ(Manager()->CurrentLevel(), INT_MAX);
    EXPECT_EQ(Stored(), INT_MAX);
    EXPECT_EQ(Scene(), SceneOf(INT_MAX));
}

}  // namespace
