// The hand pointer and the shooting tutorial: time stands still at the first shooting point until
// the one tap, the pointer moves on every 3 s of real time.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "game/route/Waypoint.h"
#include "game/ui/Tutorial.h"
#include "tests/game/ui/UiFixture.h"

namespace {

using namespace game;

// ShootTutorial is listed after Other and its Panel is active here, so the sibling index of 0 and
// the hidden panel that the first test expects come from the component's own start-up. Hand and
// Tip begin inactive.
const char* kTutorial = R"({"name": "Tut", "objects": [
  {"name": "Time", "components": [{"type": "TimeController"}]},
  {"name": "Walk", "components": [{"type": "WalkPoint"}]},
  {"name": "Shoot", "components": [{"type": "ShootPoint"}]},
  {"name": "Shoot2", "components": [{"type": "ShootPoint"}]},
  {"name": "Canvas", "id": "canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
   "children": [
     {"name": "Other", "components": [{"type": "RectTransform"}]},
     {"name": "ShootTutorial", "id": "tut",
      "components": [{"type": "RectTransform"},
                     {"type": "ShootTutorial", "_pointer": "#canvas/Hand", "_textTutorial": "#tut/Tip"}],
      "children": [
        {"name": "Panel", "components": [{"type": "RectTransform"},
           {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": true}]},
        {"name": "Tip", "active": false, "components": [{"type": "RectTransform"}, {"type": "Text", "text": "TAP!"}]}]},
     {"name": "Hand", "active": false, "components": [
        {"type": "Animator", "controller": "animators/UiPointer", "unscaledTime": true}, {"type": "Pointer"}],
      "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}
   ]}]})";

class ShootTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tw.LoadJson(kTutorial)) << (engine::Log::Lines().empty() ? "" : engine::Log::Lines().back().text);
        tw.Step(2);  // the time controller's tween to the default speed, the end of the first frame
        // Half a second lets the tween finish; the assertion then fixes the speed that the tests
        // expect to get back.
        tw.StepSeconds(0.5);
        ASSERT_FLOAT_EQ(engine::Time::timeScale(), FlySettings::DefalutTimeScale());
    }
    Waypoint* Point(const char* name) { return tw.Find(name)->GetComponent<Waypoint>(); }
    // Find passes over inactive objects, so call this only once the pointer shows; before that it
    // would dereference null.
    engine::Vector3 HandAt() { return tw.Find("Hand")->transform()->position(); }
    ui_test::UiWorld tw;
};

TEST_F(ShootTutorialTest, WaitsHiddenUntilTheFirstShootingPoint) {
    EXPECT_EQ(tw.Find("Panel"), nullptr) << "panels are hidden until the tutorial shows";
    EXPECT_EQ(tw.Find("ShootTutorial")->transform()->GetSiblingIndex(), 0);
    WayHandlers::StartWaypoint(Point("Walk"));
    EXPECT_EQ(tw.Find("Hand"), nullptr);
    WayHandlers::StartWaypoint(Point("Shoot"));
    EXPECT_NE(tw.Find("Hand"), nullptr);
    EXPECT_NE(tw.Find("Panel"), nullptr);
    EXPECT_NE(tw.Find("Tip"), nullptr);
    // The immediate step and 14 frames make 15 steps of 0.1, enough to bring a scale of up to 1.5
    // down to 0.
    tw.Step(14);  // 0.1 a frame, the first step taken at once
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0) << "game time slows to a standstill";
}

TEST_F(ShootTutorialTest, MovesThePointerEveryThreeSecondsOfRealTimeWhileTimeStandsStill) {
    WayHandlers::StartWaypoint(Point("Shoot"));
    engine::Vector3 first = HandAt();
    // The waits add up to 2.9, 3.1, 5.9, 6.1 and 7.0 s, so each move is bracketed within 0.2 s.
    // Counted in game time, the 3 s would not pass once the scale is 0.
    tw.StepSeconds(2.9);
    EXPECT_EQ(HandAt(), first);
    tw.StepSeconds(0.2);
    engine::Vector3 second = HandAt();
    EXPECT_NE(second, first) << "moved at 3 s";
    tw.StepSeconds(2.8);
    EXPECT_EQ(HandAt(), second);
    tw.StepSeconds(0.2);
    engine::Vector3 third = HandAt();
    EXPECT_NE(third, second) << "moved again at 6 s";
    tw.StepSeconds(0.9);  // tapped at 7 s: moved twice
    EXPECT_EQ(HandAt(), third);
}

TEST_F(ShootTutorialTest, OneTapEndsItForGoodAndGivesTimeBack) {
    WayHandlers::StartWaypoint(Point("Shoot"));
    // Three frames take the scale down by about 0.4, short of a standstill, so the tap has to stop
    // a running slowdown as well as reset the speed.
    tw.Step(3);  // still slowing down
    EXPECT_GT(engine::Time::timeScale(), 0);
    InputHandlers::Click({100, 100, 0});
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), FlySettings::DefalutTimeScale()) << "normal speed at once";
    tw.Step();
    EXPECT_EQ(tw.Find("ShootTutorial"), nullptr);
    EXPECT_EQ(tw.Find("Hand"), nullptr);
    WayHandlers::StartWaypoint(Point("Shoot2"));
    // Long enough for a new slowdown, or one the tap failed to stop, to pull the scale well below
    // the default.
    tw.Step(12);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), FlySettings::DefalutTimeScale()) << "a second shooting point starts nothing";
    EXPECT_EQ(engine::Log::Errors("without unsubscribing"), 0) << "the tutorial left its channels";
}

TEST_F(ShootTutorialTest, ATapBeforeItShowsIsIgnored) {
    // If this counted as the one tap, the tutorial would be gone after the next frame and the hand
    // would not show at the shooting point.
    InputHandlers::Click({100, 100, 0});
    tw.Step();
    ASSERT_NE(tw.Find("ShootTutorial"), nullptr);
    WayHandlers::StartWaypoint(Point("Shoot"));
    EXPECT_NE(tw.Find("Hand"), nullptr);
}

TEST_F(ShootTutorialTest, ADefeatWhileItShowsEndsItAndRestoresTheNormalSpeed) {
    WayHandlers::StartWaypoint(Point("Shoot"));
    tw.Step(15);
    ASSERT_FLOAT_EQ(engine::Time::timeScale(), 0);
    LevelHandlers::Defeat();
    tw.Step();
    EXPECT_EQ(tw.Find("ShootTutorial"), nullptr);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), FlySettings::DefalutTimeScale());
}

TEST(Pointer, RandomPlacesStayInTheMiddleOfTheScreen) {
    ui_test::UiWorld tw;
    ASSERT_TRUE(tw.LoadJson(R"({"name": "P", "objects": [{"name": "Hand", "components": [{"type": "Pointer"}]}]})"));
    // The screen size is static and outlives this world, so it is changed again after the
    // sampling; the bounds below use the literal 1080 and 1920.
    engine::Input::SetScreenSize(1080, 1920);
    auto* pointer = tw.Find("Hand")->GetComponent<Pointer>();
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        pointer->SetRandomPosition();
        engine::Vector3 p = pointer->transform()->position();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        ASSERT_EQ(p.z, 0);
    }
    engine::Input::SetScreenSize(540, 960);
    // The band runs from size - size / 1.3 to size / 1.3: about 249.2 to 830.8 in x and 443.1 to
    // 1476.9 in y, with 1e-3 for float rounding.
    EXPECT_GE(minX, 1080 - 1080 / 1.3f - 1e-3f);
    EXPECT_LE(maxX, 1080 / 1.3f + 1e-3f);
    EXPECT_GE(minY, 1920 - 1920 / 1.3f - 1e-3f);
    EXPECT_LE(maxY, 1920 / 1.3f + 1e-3f);
    // Without these two checks a pointer stuck at one spot would pass. Draws spread over the band
    // are all but certain to come this near its low x and high y edges in 2000 tries.
    EXPECT_LT(minX, 300) << "the whole middle band is used";
    EXPECT_GT(maxY, 1400);
}

}  // namespace
