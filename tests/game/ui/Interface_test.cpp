// The level interface: its reaction to the level's start, win and defeat, the result button, the
// dark and start panels.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/frame/Handlers.h"
#include "game/ui/Interface.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using namespace game;
using engine::GameObject;

// Screen 540 x 960 with a 1080 x 1920 layout: canvas units are half pixels.
const char* kInterface = R"({"name": "Ui", "objects": [
  {"name": "Recorders", "id": "rec", "components": [{"type": "CallRecorder"}],
   "children": [{"name": "WinRecorder", "components": [{"type": "CallRecorder"}]},
                {"name": "StartRecorder", "components": [{"type": "CallRecorder"}]}]},
  {"name": "Canvas", "id": "canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"},
     {"type": "Interface",
      "_levelText": "#canvas/Level", "_resultText": "#canvas/Result", "_continueButton": "#canvas/ContinueButton",
      "_winElements": ["#canvas/Shown", "#canvas/Hidden"], "_loseElements": ["#canvas/Shown"],
      "_winActions": [{"target": "#rec/WinRecorder", "component": "CallRecorder", "method": "Hit"}],
      "_defeatActions": [{"target": "#rec", "component": "CallRecorder", "method": "Hit"}],
      "_startActions": [{"target": "#rec/StartRecorder", "component": "CallRecorder", "method": "Hit"}]}],
   "children": [
     {"name": "Dark", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "DarkPanel"}]},
     {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "LEVEL ?"}]},
     {"name": "Start", "components": [{"type": "RectTransform"}, {"type": "StartPanel"}]},
     {"name": "Shown", "components": [{"type": "RectTransform"},
        {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": true}, {"type": "InterfaceAnimator"}]},
     {"name": "Hidden", "active": false, "components": [{"type": "RectTransform"},
        {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": true}, {"type": "InterfaceAnimator"}]},
     {"name": "Result", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text"}]},
     {"name": "ContinueButton",
      "components": [{"type": "RectTransform", "sizeDelta": [600, 160], "anchoredPosition": [0, -300]}, {"type": "Image"},
                     {"type": "CustomButton", "_text": "#canvas/ContinueButton/Label", "_pressingDepth": 6}],
      "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}
   ]}]})";

// Each test starts from the scene above, loaded and stepped once. Level events are raised by hand
// on LevelHandlers, and three recorders, one for each action list, tell which list the interface
// called.
class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // On failure the last log line is shown as the likely reason; the check for an empty log
        // keeps back() from being called on nothing.
        ASSERT_TRUE(tw.LoadJson(kInterface)) << (engine::Log::Lines().empty() ? "" : engine::Log::Lines().back().text);
        tw.Step();
    }
    // "Recorders" counts the defeat actions, "WinRecorder" the win actions and "StartRecorder" the
    // start actions.
    int Calls(const char* name) { return tw.Find(name)->GetComponent<ui_test::CallRecorder>()->calls; }
    engine::Text* TextOf(const char* name) { return tw.Find(name)->GetComponent<engine::Text>(); }
    engine::Vector2 ButtonCentre() {
        // Taps are given in screen pixels, while the layout is in canvas units of half a pixel:
        // the button's 600 by 160 covers 300 by 80 on the screen.
        return tw.Find("ContinueButton")->GetComponent<engine::RectTransform>()->ScreenCenter();
    }
    void ClickButton() {
        engine::Vector2 c = ButtonCentre();
        tw.Tap(c.x, c.y);
        // One more frame after the tap, so that a caller can read the recorders straight away.
        tw.Step();
    }
    ui_test::UiWorld tw;
};

// The scene holds no level manager, and the interface must cope with that by leaving the text
// alone.
TEST_F(InterfaceTest, WithoutALevelManagerTheLevelTextStaysAsDesigned) {
    EXPECT_EQ(TextOf("Level")->text(), "LEVEL ?");
}

TEST_F(InterfaceTest, AWinSwitchesTheElementsOverAndTheButtonCallsTheWinActions) {
    LevelHandlers::StartLevel();
    EXPECT_EQ(Calls("StartRecorder"), 1);
    EXPECT_EQ(tw.Find("Start"), nullptr) << "the start panel goes with the first tap";

    LevelHandlers::Win();
    // Checked before any step, while the trigger is still set. An element that is showing leaves
    // by its animation, so its object has to stay active for now.
    EXPECT_TRUE(tw.Find("Shown")->GetComponent<engine::Animator>()->GetTrigger("Hide"));
    ASSERT_NE(tw.Find("Hidden"), nullptr) << "a hidden element is shown by activating it";
    EXPECT_EQ(TextOf("Result")->text(), "COMPLETED!");
    EXPECT_EQ(TextOf("Label")->text(), "CONTINUE");

    tw.Step();
    ClickButton();
    EXPECT_EQ(Calls("WinRecorder"), 1);
    // Win and defeat share one button, so it matters that the other list stays silent.
    EXPECT_EQ(Calls("Recorders"), 0);
}

TEST_F(InterfaceTest, ADefeatOffersARestartThatCallsTheDefeatActions) {
    LevelHandlers::Defeat();
    // The trailing space is part of the expected text, as the comparison is exact.
    EXPECT_EQ(TextOf("Result")->text(), "FAILED! ");
    EXPECT_EQ(TextOf("Label")->text(), "RESTART");
    // Hidden is listed just under `_winElements`, whereas Shown is in both lists.
    EXPECT_EQ(tw.Find("Hidden"), nullptr) << "only the lose elements switch on a defeat";
    tw.Step();
    ClickButton();
    EXPECT_EQ(Calls("Recorders"), 1);
    EXPECT_EQ(Calls("WinRecorder"), 0);
}

TEST_F(InterfaceTest, TheButtonSinksWhileHeldAndSwapsToItsClickedSprite) {
    auto* button = tw.Find("ContinueButton")->GetComponent<CustomButton>();
    // The pictures do not matter, since the checks compare sprites by address. Two separate
    // objects are enough to tell the resting state from the pressed one.
    auto* sprite = new engine::Sprite();
    sprite->SetPixels(1, 1, {255, 0, 0, 255});
    button->ButtonImage()->sprite(sprite);
    auto* clicked = new engine::Sprite();
    clicked->SetPixels(1, 1, {0, 255, 0, 255});
    button->SetClickedSprite(clicked);
    float up = button->transform()->position().y;
    // Taken before the press, so press and release use the same point; with the button 80 pixels
    // high, a shift of 6 keeps that point inside it.
    engine::Vector2 c = ButtonCentre();

    tw.Press(c.x, c.y);
    tw.Step();
    // The depth of 6 is applied to the transform's position as it is, without the halving that
    // canvas units undergo.
    EXPECT_NEAR(button->transform()->position().y, up - 6, 1e-3);
    EXPECT_EQ(button->ButtonImage()->sprite(), clicked);
    tw.Release(c.x, c.y);
    tw.Step();
    EXPECT_NEAR(button->transform()->position().y, up, 1e-3);
    EXPECT_EQ(button->ButtonImage()->sprite(), sprite);
    delete sprite;
    delete clicked;
}

TEST_F(InterfaceTest, AButtonThatIgnoresPressesNeitherSinksNorCalls) {
    // The defeat comes first so that the button has actions to call; without it a count of zero
    // would prove nothing.
    LevelHandlers::Defeat();
    tw.Step();
    auto* button = tw.Find("ContinueButton")->GetComponent<CustomButton>();
    button->IgnorePress(true);
    float up = button->transform()->position().y;
    engine::Vector2 c = ButtonCentre();
    tw.Press(c.x, c.y);
    tw.Step();
    // Checked while the pointer is still down, because a button that had sunk would be up again
    // after the release.
    EXPECT_NEAR(button->transform()->position().y, up, 1e-3);
    tw.Release(c.x, c.y);
    tw.Step();
    EXPECT_EQ(Calls("Recorders"), 0);
}

TEST_F(InterfaceTest, TheDarkPanelIsInFrontForItsFirstSevenTenthsOfGameTime) {
    engine::Transform* dark = tw.Find("Dark")->transform();
    // The last sibling is drawn over the others, so being in front means the highest index and
    // being at the back means 0.
    EXPECT_EQ(dark->GetSiblingIndex(), dark->parent()->childCount() - 1);
    engine::Time::timeScale(0.5f);
    tw.StepSeconds(1.3);  // 0.65 s of game time
    EXPECT_EQ(dark->GetSiblingIndex(), dark->parent()->childCount() - 1);
    // At half speed this adds 0.1 s of game time, from 0.65 to 0.75, and so crosses 0.7. On real
    // time the panel would have gone back well before the check above.
    tw.StepSeconds(0.2);
    EXPECT_EQ(dark->GetSiblingIndex(), 0);
    tw.Find("Dark")->GetComponent<DarkPanel>()->SetForward();
    EXPECT_EQ(dark->GetSiblingIndex(), dark->parent()->childCount() - 1);
}

TEST_F(InterfaceTest, DestroyedWithItsSceneItLeavesTheChannelsClean) {
    // Loading another scene destroys the interface, but the LevelHandlers channels are static and
    // live on. The two events raised below would reach any handler it had left there.
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Empty", "objects": []})"));
    tw.Step();
    LevelHandlers::StartLevel();
    LevelHandlers::Win();
    EXPECT_EQ(engine::Log::Errors("without unsubscribing"), 0) << "no handler of a destroyed interface is left on a channel";
}

TEST(InterfaceAnimator, WithoutAnAnimationControllerItSaysSoAndShowsNothing) {
    ui_test::UiWorld tw;
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Ui", "objects": [{"name": "Badge", "components": [{"type": "InterfaceAnimator"}]}]})"));
    tw.Step();
    EXPECT_EQ(engine::Log::Errors("Animator doesn't exists on Badge"), 1);
    auto* element = tw.Find("Badge")->GetComponent<InterfaceAnimator>();
    element->Show();
    element->Hide();
    // The total is still the one error from the start, so Show and Hide return quietly without an
    // animator and do not repeat the complaint.
    EXPECT_EQ(engine::Log::Errors(), 1);
}

}  // namespace
