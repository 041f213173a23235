// The fight tutorial (tap an enemy, then tap to throw) and the attract tutorial (strike the
// charging enemy once it is within reach), in the fight rig: real grapple, hook, hand and fight
// control, taps through the tap reader.
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "game/enemies/EnemyVariants.h"
#include "game/frame/TimeScaler.h"
#include "game/player/Player.h"
#include "game/ui/FightTutorial.h"
#include "tests/game/player/FightFixture.h"

namespace {

using namespace fight_test;
using State = FightTutorial::FightState;

// The tutorial's panel holds the tip; the pointer is a panel of its own, shown and hidden with it.
std::string TutorialCanvas(const std::string& component) {
    // The text starts with a comma because it is appended to a scene's object list. The paths
    // `#tut/Pointer` and `#tut/Panel/Tip` in the callers depend on the names used here. Both
    // animators run on unscaled time, so they keep moving while the tutorial holds the time scale
    // at 0.
    return R"(, {"name": "TutCanvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Tutorial", "id": "tut", "components": [{"type": "RectTransform"}, )" +
           component + R"(],
         "children": [
           {"name": "Panel", "components": [{"type": "RectTransform"},
              {"type": "Animator", "controller": "animators/UiPanel", "unscaledTime": true}],
            "children": [{"name": "Tip", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "TAP ON THE ENEMY"}]}]},
           {"name": "Pointer", "active": false, "components": [
              {"type": "Animator", "controller": "animators/UiPointer", "unscaledTime": true}, {"type": "Pointer"}],
            "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]}]}]}]})";
}

// Three enemies stand ready for the pointer. The tutorial goes from NoActive to Aim when a fight
// point starts, and to Shoot once the tapped target is in the hand; the throwing tap then ends it.
class FightTutorialTest : public FightTest {
protected:
    std::string ExtraObjects() override {
        return R"(, {"name": "E0", "transform": {"position": [-2, 1, 10]}, "components": [{"type": "Enemy"}]},
                    {"name": "E1", "transform": {"position": [0, 1, 12]}, "components": [{"type": "Enemy"}]},
                    {"name": "E2", "transform": {"position": [2, 1, 14]}, "components": [{"type": "Enemy"}]})" +
               TutorialCanvas(R"({"type": "FightTutorial", "_pointer": "#tut/Pointer", "_textTip": "#tut/Panel/Tip",
                                  "_ignoreRaycast": [9, 10, 12]})");
    }
    void SetUp() override {
        FightTest::SetUp();
        tutorial = world.Find("Tutorial")->GetComponent<FightTutorial>();
        // The order of this list is the order in which the pointer visits the enemies.
        for (const char* name : {"E0", "E1", "E2"}) point->_enemies.push_back(world.Find(name)->GetComponent<Enemy>());
    }
    /// The fight point starts: its fight opens (0.7 game s) and the tutorial hears its start.
    void StartFightPoint() {
        // The waypoint is announced by hand, after the fight has opened, so by the time the
        // tutorial reacts the fight control is already running.
        OpenFight();
        WayHandlers::StartWaypoint(point);
    }
    Vector3 PointerAt() { return world.Find("Pointer")->transform()->position(); }
    Vector3 ScreenOf(const char* name) {
        // The pointer lives on the canvas, so its position is compared with the enemy's projected
        // screen point and not with its place in the world.
        return Camera::main()->WorldToScreenPoint(world.Find(name)->transform()->position());
    }
    // Find passes over inactive objects, so a null result means hidden or destroyed. For the same
    // reason PointerAt may be called only while the pointer is shown.
    bool PanelShown() { return world.Find("Panel") != nullptr; }

    FightTutorial* tutorial = nullptr;
};

TEST_F(FightTutorialTest, WaitsHiddenAndStartsAtAFightPoint) {
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(tutorial->_fightState, State::NoActive);
    WayHandlers::StartWaypoint(attractPoint);  // not a fight point
    EXPECT_EQ(tutorial->_fightState, State::NoActive);
    StartFightPoint();
    EXPECT_EQ(tutorial->_fightState, State::Aim);
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(grapple->InTutorial());
    // Thirty steps of 0.05 take the scale from 1.5 to 0, and with one taken on entering Aim, 29
    // frames remain. The slowdown goes by frames, since game time itself is running out.
    world.Step(29, kStep);  // 0.05 a frame from 1.5, the first step taken at once
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
}

TEST_F(FightTutorialTest, ThePointerRestsOnEachEnemyInTurnForThreeRealSeconds) {
    StartFightPoint();
    const char* order[] = {"E0", "E1", "E2", "E0"};
    // The fourth round expects E0 again, which shows that the pointer wraps around after the last
    // enemy.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Equal(PointerAt(), ScreenOf(order[i])));
        world.StepSeconds(2.9, kStep);
        EXPECT_TRUE(Equal(PointerAt(), ScreenOf(order[i]))) << "still there just before 3 s";
        // Completes the three seconds, 2.9 and 0.1, so the next round begins just after the
        // pointer has moved on.
        world.StepSeconds(0.1, kStep);
    }
}

TEST_F(FightTutorialTest, ATapOnEmptyGroundChangesNothing) {
    StartFightPoint();
    // Forty frames are more than the slowdown needs, so the tap comes while time stands still.
    world.Step(40, kStep);
    TapSky();
    EXPECT_EQ(tally->shots, 0) << "the fight control is in tutorial mode";
    EXPECT_EQ(tutorial->_fightState, State::Aim);
    EXPECT_TRUE(grapple->InTutorial());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(PanelShown());
}

TEST_F(FightTutorialTest, TapEnemyThenTapToThrowEndsItForGood) {
    // A throwable target is what the hook will bring to the hand; the three enemies only give the
    // pointer something to rest on.
    Target* target = MakeTarget({0, 1.6f, 8});
    StartFightPoint();
    world.Step(40, kStep);
    TapAt(target->transform()->position());
    EXPECT_EQ(tally->shots, 1) << "fired once, on the fight control's behalf";
    EXPECT_FALSE(grapple->InTutorial());
    EXPECT_FALSE(PanelShown());
    EXPECT_FLOAT_EQ(Time::timeScale(), FlySettings::DefalutTimeScale()) << "normal speed at once";
    // Read through the tutorial's own reference, because the tip's panel is hidden at this moment
    // and Find would not see it. The new text is in place before the panel returns.
    EXPECT_EQ(tutorial->_textTip->text(), "TAP TO THROW");

    // It waits, without stopping time, until the target is in the hand.
    ASSERT_TRUE(StepUntil([&] { return tutorial->_fightState == State::Shoot; }));
    EXPECT_EQ(tally->shots, 1);
    EXPECT_TRUE(PanelShown());
    world.Step(1, kStep);
    // The drop is 0.02 after one frame because, as in Aim, the first step is taken on entering the
    // state: from 1.5 to 1.49 at once, then to 1.48 in this frame.
    EXPECT_NEAR(Time::timeScale(), FlySettings::DefalutTimeScale() - 0.02f, 1e-4) << "0.01 a frame";
    // With the frame above this makes 150 frames, enough for steps of 0.01 to use up 1.5.
    world.Step(149, kStep);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);

    world.StepSeconds(0.5, kStep);  // the hand may throw 0.3 game s after the arrival
    TapSky();
    EXPECT_FLOAT_EQ(Time::timeScale(), FlySettings::DefalutTimeScale());
    EXPECT_EQ(world.Find("Tutorial"), nullptr);
    EXPECT_EQ(world.Find("Pointer"), nullptr);
    // Ending the tutorial must not swallow the tap. The fight control has to receive it as well,
    // or the player would need a second tap to throw.
    ASSERT_TRUE(StepUntil([&] { return !target->directions.empty(); })) << "the same tap throws";

    // For good: the next fight point starts nothing.
    WayHandlers::StartWaypoint(point);
    // Ten frames would be plenty to notice a restart, since Aim lowers the scale by 0.05 in each.
    world.Step(10, kStep);
    EXPECT_FLOAT_EQ(Time::timeScale(), FlySettings::DefalutTimeScale());
    EXPECT_EQ(Log::Errors("without unsubscribing"), 0);
}

// --- the attract tutorial ------------------------------------------------------------------

class AttractTutorialTest : public FightTest {
protected:
    std::string ExtraObjects() override {
        // The charger is turned by 180 degrees so that it faces back along z, towards the player
        // at the origin. Plain is there to prove that an ordinary enemy is ignored.
        return R"(, {"name": "Player", "components": [{"type": "Player"}]},
                    {"name": "Plain", "transform": {"position": [3, 1, 9]}, "components": [{"type": "Enemy"}]},
                    {"prefab": "prefabs/AttractingEnemy", "name": "Charger",
                     "transform": {"position": [0, 0, 12], "rotation": [0, 180, 0]}})" +
               TutorialCanvas(R"({"type": "AttractEnemyTutorial", "_pointer": "#tut/Pointer", "_textTip": "#tut/Panel/Tip",
                                  "_ignoreRaycast": [9, 10, 12]})");
    }
    void SetUp() override {
        FightTest::SetUp();
        tutorial = world.Find("Tutorial")->GetComponent<AttractEnemyTutorial>();
        charger = world.Find("Charger")->GetComponent<AttractingEnemy>();
        // The pointer and the tip wait hidden; this tutorial collects no panels of its own.
        world.Find("Tip")->SetActive(false);
        OpenFight();
    }
    /// Hooked `distance` units from the player.
    void Hook(float distance) {
        // The enemy is moved before it is hooked, so its charge begins from the distance under
        // test.
        charger->transform()->position({0, 0, distance});
        ASSERT_TRUE(charger->TryConnectToHook(hook));
    }
    /// Frames until time stands still, with the enemy's distance to the player at that moment.
    float WaitForTheStop() {
        EXPECT_TRUE(StepUntil([&] { return tutorial->_activated; }, 1200));
        // Measured as soon as the tutorial activates, because the enemy keeps moving through the
        // 30 frames in which time slows to a stop.
        const float d = Distance(charger->transform()->position(), Vector3{0, 0, 0});
        world.Step(30, kStep);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0);
        return d;
    }
    Vector3 ChestOnScreen() {
        // This is the chest bone's position in the world, which is what TapAt expects, as with the
        // targets. The charger's own transform lies at ground height.
        return charger->transform()->Find("Armature/Hips/Spine/Chest")->position();
    }

    AttractEnemyTutorial* tutorial = nullptr;
    AttractingEnemy* charger = nullptr;
};

TEST_F(AttractTutorialTest, AnOrdinaryEnemyHookedStartsNothing) {
    // The connection is raised directly on the channel, so the tutorial has to judge the enemy by
    // its type alone.
    FIghtHandlers::EnemyConnect(world.Find("Plain")->GetComponent<Enemy>());
    world.StepSeconds(2, kStep);
    EXPECT_FALSE(tutorial->_activated);
    EXPECT_EQ(tutorial->_enemy, nullptr);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(world.Find("Pointer"), nullptr);
}

TEST_F(AttractTutorialTest, StopsTimeOnlyWithTheEnemyWithinReachHookedNearOrFar) {
    for (float from : {6.0f, 12.0f, 25.0f}) {
        // The framework has already called SetUp once and will call TearDown again after the body,
        // so both must bear repeated runs. Each distance thus gets a new scene with an untouched
        // tutorial.
        SetUp();
        SCOPED_TRACE(testing::Message() << "hooked " << from << " units off");
        Hook(from);
        const float d = WaitForTheStop();
        // Stopping any earlier would leave the player stuck: with time at 0 the enemy comes no
        // closer, and the tap the tutorial asks for could not strike.
        EXPECT_LT(d, charger->DistanceToGetHit());
        EXPECT_NE(world.Find("Pointer"), nullptr);
        EXPECT_NE(world.Find("Tip"), nullptr);
        EXPECT_TRUE(grapple->InTutorial());
        EXPECT_EQ(charger->GetClickAction(), ShootAction::HitHand) << "the tap it asks for strikes";
        TearDown();
    }
}

TEST_F(AttractTutorialTest, OnlyATapOnTheAttractingEnemyIsTaken) {
    Target* other = MakeTarget({-2, 1.6f, 6});
    Hook(12);
    WaitForTheStop();
    // Neither the sky nor another target may count, and the tutorial must also keep these taps
    // from the fight control, so no shot and no strike is recorded.
    TapSky();
    TapAt(other->transform()->position());
    EXPECT_EQ(tally->shots, 0);
    EXPECT_TRUE(tally->strikes.empty());
    EXPECT_TRUE(tutorial->_activated);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);

    world.StepSeconds(1, kStep);  // past the fight control's own tap interval
    TapAt(ChestOnScreen());
    EXPECT_EQ(tally->strikes.size(), 1u) << "the fight control struck once";
    EXPECT_TRUE(charger->_IsHited);
    EXPECT_FLOAT_EQ(Time::timeScale(), FlySettings::DefalutTimeScale());
    EXPECT_EQ(world.Find("Tutorial"), nullptr);
    EXPECT_EQ(world.Find("Pointer"), nullptr);
    EXPECT_EQ(world.Find("Tip"), nullptr);
    EXPECT_FALSE(grapple->InTutorial());
}

TEST_F(AttractTutorialTest, PutsThePointerOnTheEnemyAgainEveryThreeRealSeconds) {
    Hook(12);
    WaitForTheStop();
    Transform* pointer = world.Find("Pointer")->transform();
    // With time stopped neither the enemy nor its screen point moves, so this spot still holds for
    // the comparison at the end.
    const Vector3 spot = pointer->position();
    EXPECT_TRUE(Equal(spot, Camera::main()->WorldToScreenPoint(charger->transform()->position())));
    // Moved away by hand, as otherwise a pointer put back on the same spot could not be told from
    // one left alone.
    pointer->position({1, 1, 0});
    // The 30 frames spent in WaitForTheStop count as the first half second. With the 0.6 s below
    // the total comes to 3.1 s, just past the interval.
    world.StepSeconds(2.0, kStep);  // 2.5 s since it was placed
    EXPECT_TRUE(Equal(pointer->position(), Vector3{1, 1, 0}));
    world.StepSeconds(0.6, kStep);
    EXPECT_TRUE(Equal(pointer->position(), spot));
}

TEST_F(AttractTutorialTest, EndsAtOnceWhenItsEnemyIsAlreadyDead) {
    Hook(6);
    world.Step(2, kStep);
    // Killed two frames after the hook, before time has been stopped. A tutorial that went on
    // waiting for this enemy would hold the grapple in tutorial mode.
    charger->Kill();
    world.StepSeconds(1.2, kStep);
    EXPECT_EQ(world.Find("Tutorial"), nullptr);
    EXPECT_GT(Time::timeScale(), 0) << "time never stopped";
    EXPECT_FALSE(grapple->InTutorial());
}

}  // namespace
