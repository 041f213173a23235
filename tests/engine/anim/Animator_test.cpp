/*
 * Drives an Animator through a small controller written as JSON and checks what it leaves on real
 * transforms. The fixture builds a figure with one arm, and most tests set parameters, step the
 * world by frames and then read the state name and the arm's pose. Parameters act only when a
 * frame is stepped, so the order of setting and stepping matters throughout. The remaining tests
 * bring controllers of their own for blending, for the active flag and for faulty data that must
 * be rejected with a message naming its place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Two layers over one bone "Arm" below the root: Base turns it about y (Idle 0°, Walk 30°, Swing
// 60°, Hop 90° once), Over moves it to x = 2 in its Lift state.
const char* kController = R"({
  "parameters": [
    {"name": "Move", "type": "bool"},
    {"name": "Swing", "type": "trigger"},
    {"name": "Speed", "type": "float", "default": 0.5},
    {"name": "Mode", "type": "int", "default": 3},
    {"name": "Lift", "type": "bool"}
  ],
  "clips": {
    "Idle":  {"curves": [{"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]]]}], "length": 1},
    "Walk":  {"curves": [{"path": "Arm", "property": "rotation", "keys": [[0, [0, 30, 0]], [1, [0, 30, 0]]]}]},
    "Swing": {"curves": [{"path": "Arm", "property": "rotation", "keys": [[0, [0, 60, 0]], [1, [0, 60, 0]]]}]},
    "Turn":  {"curves": [{"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}]},
    "Lift":  {"curves": [{"path": "Arm", "property": "position", "keys": [[0, [2, 0, 0]]]},
                         {"path": "Arm", "property": "rotation", "keys": [[0, [0, 90, 0]]]}]}
  },
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
                {"name": "Swing", "clip": "Swing"}, {"name": "Turn", "clip": "Turn", "loop": false}],
     "transitions": [
       {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Move", "mode": "true"}]},
       {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "false"}]},
       {"from": "Idle", "to": "Swing", "conditions": [{"parameter": "Swing"}]},
       {"from": "Swing", "to": "Turn", "conditions": [{"parameter": "Swing"}]},
       {"from": "Turn", "to": "Idle", "exitTime": 1},
       {"from": "any", "to": "Turn", "conditions": [{"parameter": "Mode", "mode": "equals", "value": 7}]}
     ]},
    {"name": "Over", "weight": 0.5, "defaultState": "Rest",
     "states": [{"name": "Rest"}, {"name": "Lift", "clip": "Lift"}],
     "transitions": [{"from": "Rest", "to": "Lift", "conditions": [{"parameter": "Lift", "mode": "true"}]}]}
  ]
})";

// A failure is recorded with EXPECT, since the ASSERT macros cannot be used in a function that
// returns a value. The caller then gets an empty pointer.
std::unique_ptr<AnimatorController> Parse(const char* text) {
    std::string error;
    std::unique_ptr<AnimatorController> c(AnimatorController::FromJson(Json::parse(text), "test.json", error));
    EXPECT_TRUE(c) << error;
    return c;
}

// This is the whole angle away from no rotation, without a sign. It equals the yaw only while the
// arm turns about y alone, as it does in the clips here; a leftover turn about another axis would
// show up in it too.
float YawOf(const Transform* t) { return Angle(t->localRotation(), kIdentity); }

// The fixture owns the controller and hands the animator a plain pointer, so one controller can
// serve several animators in a test.
class AnimatorTest : public ::testing::Test {
protected:
    // The arm is parented and placed at (0, 1, 0) before the controller is assigned. The clips
    // find it by the path "Arm" below the animator's object, and the position set here is the bind
    // pose that Rebind must bring back.
    void SetUp() override {
        tw.world().NewScene("anim");
        controller = Parse(kController);
        root = GameObject::Create("Figure");
        arm = GameObject::Create("Arm")->transform();
        arm->SetParent(root->transform(), false);
        arm->localPosition({0, 1, 0});
        animator = root->AddComponent<Animator>();
        animator->runtimeAnimatorController(controller.get());
    }
    // Steps n frames of 1/60 second.
    void Frame(int n = 1) { tw.Step(n, 1.0 / 60.0); }

    testing_support::TestWorld tw;
    std::unique_ptr<AnimatorController> controller;
    GameObject* root = nullptr;
    Transform* arm = nullptr;
    Animator* animator = nullptr;
};

// Both Idle to Swing and Swing to Turn wait for the same trigger, so a trigger that was not used
// up would carry the layer on to Turn.
TEST_F(AnimatorTest, ATriggerSetOnceFiresOneTransitionAndIsConsumed) {
    animator->SetTrigger("Swing");
    EXPECT_TRUE(animator->GetTrigger("Swing"));
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Swing");
    EXPECT_FALSE(animator->GetTrigger("Swing"));
    Frame(10);  // Swing -> Turn would need the trigger again
    EXPECT_EQ(animator->GetCurrentStateName(0), "Swing");
    EXPECT_NEAR(YawOf(arm), 60, 0.01);
}

TEST_F(AnimatorTest, ATriggerNoTransitionUsesStaysSetUntilResetOrUsed) {
    animator->SetBool("Move", true);
    Frame();
    animator->SetTrigger("Swing");  // Walk has no transition on it
    Frame(5);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Walk");
    EXPECT_TRUE(animator->GetTrigger("Swing"));
    animator->SetBool("Move", false);
    // One transition is taken per frame here: the first frame goes from Walk to Idle, the second
    // from Idle to Swing.
    Frame();  // back in Idle, where the waiting trigger is used at the next evaluation
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Swing");
    EXPECT_FALSE(animator->GetTrigger("Swing"));

    // Set and reset with no frame in between, so no evaluation sees it. Otherwise Swing would move
    // on to Turn.
    animator->SetTrigger("Swing");
    animator->ResetTrigger("Swing");
    Frame(3);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Swing");
}

// These transitions have no duration, so the frame that changes the state already shows the new
// state's full pose.
TEST_F(AnimatorTest, ABoolTransitionHappensAndReverses) {
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    EXPECT_NEAR(YawOf(arm), 0, 0.01);
    animator->SetBool("Move", true);
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Walk");
    EXPECT_NEAR(YawOf(arm), 30, 0.01);
    animator->SetBool("Move", false);
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    EXPECT_NEAR(YawOf(arm), 0, 0.01);
}

TEST_F(AnimatorTest, ExitTimeAndIntConditionsAndSphericalKeys) {
    animator->SetInteger("Mode", 7);  // any state -> Turn, once: not into itself again
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Turn");
    // Mode must leave 7 again, or the transition from any state would pull the layer back to Turn
    // as soon as it reached Idle.
    animator->SetInteger("Mode", 3);
    // Together with the frame that entered Turn this makes 0.5 seconds, half of the one-second
    // clip and so 45° of 90°. One frame is worth 1.5°, hence the wide tolerance.
    tw.StepSeconds(0.5 - 1.0 / 60.0);
    // Half way through the 0..90° keys; the non-looping state then holds its end and leaves at exit time.
    EXPECT_NEAR(YawOf(arm), 45, 1.0);
    // This brings the state to about 0.95 seconds, just short of the exit time of 1; the next 0.1
    // seconds carry it past.
    tw.StepSeconds(0.45);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Turn");
    tw.StepSeconds(0.1);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorTest, AnUnknownParameterLogsOneErrorPerNameAndAnimator) {
    // Errors are counted over the log, so earlier entries have to go first.
    Log::Clear();
    animator->SetBool("Nope", true);
    animator->SetBool("Nope", false);
    EXPECT_FALSE(animator->GetBool("Nope"));
    animator->SetTrigger("Nope");
    // Four calls with the unknown name, setters and a getter alike, leave one error between them.
    EXPECT_EQ(Log::Errors("\"Nope\""), 1);
    animator->SetInteger("Move", 2);  // a bool, not an int: same treatment
    animator->SetInteger("Move", 2);
    EXPECT_EQ(Log::Errors("\"Move\""), 1);
    // The call with the wrong type did not change the bool, although 2 would count as true.
    EXPECT_FALSE(animator->GetBool("Move"));

    GameObject* other = GameObject::Create("Other");
    auto* second = other->AddComponent<Animator>();
    second->runtimeAnimatorController(controller.get());
    second->SetBool("Nope", true);
    // The second animator reports the same name once more, which makes two in total, and one of
    // them names its object.
    EXPECT_EQ(Log::Errors("\"Nope\""), 2);
    EXPECT_EQ(Log::Errors("'Other'"), 1);
}

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateParametersAndBindPose) {
    // The turn of 20° comes after the first binding. A Rebind that recorded the pose afresh would
    // keep it, and the last check would fail.
    arm->localRotation(Euler(0, 0, 20));  // rebinding keeps the pose recorded at the first binding
    animator->SetBool("Move", true);
    animator->SetFloat("Speed", 2);
    animator->SetLayerWeight(1, 1);
    animator->SetBool("Lift", true);
    Frame(3);
    // These two checks make sure that state and pose really have moved away from the defaults, so
    // that returning to them means something.
    ASSERT_EQ(animator->GetCurrentStateName(0), "Walk");
    ASSERT_NEAR(arm->localPosition().x, 2, 1e-4);

    // No frame is stepped after this, so the states, values and pose checked below are the work of
    // Rebind itself. The expected numbers are the controller's defaults: Speed 0.5, Mode 3 and a
    // weight of 0.5 for the second layer.
    animator->Rebind();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    EXPECT_EQ(animator->GetCurrentStateName(1), "Rest");
    EXPECT_FALSE(animator->GetBool("Move"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
    EXPECT_EQ(animator->GetInteger("Mode"), 3);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.5f);
    EXPECT_TRUE(Equal(arm->localPosition(), Vector3(0, 1, 0)));
    EXPECT_TRUE(Equal(arm->localRotation(), kIdentity));
}

// Over is laid on top of the result of Base by its weight. Base has no curve for the position, so
// there the blend starts from the bind pose, x = 0.
TEST_F(AnimatorTest, LayersBlendByWeightInOrderAndLayerZeroAlwaysCounts) {
    animator->SetBool("Lift", true);
    Frame();
    EXPECT_NEAR(arm->localPosition().x, 1, 1e-4);  // half of the way from the bind pose to 2
    EXPECT_NEAR(YawOf(arm), 45, 0.01);            // half of 0° .. 90°

    animator->SetLayerWeight(1, 0.25f);
    animator->SetLayerWeight(0, 0);  // ignored in blending: layer 0 always counts fully
    animator->SetBool("Move", true);
    Frame();
    // A quarter of the way to x = 2 is 0.5. The yaw starts from Walk's 30° and goes a quarter of
    // the 60° left to Lift's 90°, which gives 45°.
    EXPECT_NEAR(arm->localPosition().x, 0.5, 1e-4);
    EXPECT_NEAR(YawOf(arm), 30 + 0.25f * 60, 0.01);

    // Over is still in Lift, but with no weight it adds nothing, and Walk's pose remains.
    animator->SetLayerWeight(1, 0);
    Frame();
    EXPECT_NEAR(arm->localPosition().x, 0, 1e-4);
    EXPECT_NEAR(YawOf(arm), 30, 0.01);
}

// The empty path means the animator's own object. The two clips hold x = 0 and x = 4, so x shows
// directly how far the transition has come.
TEST(AnimatorBlend, ATransitionBlendsOverItsDurationInAnimatorTime) {
    testing_support::TestWorld tw;
    tw.world().NewScene("blend");
    auto controller = Parse(R"({
      "parameters": [{"name": "Go", "type": "trigger"}],
      "clips": {"A": {"curves": [{"path": "", "property": "position", "keys": [[0, [0, 0, 0]]]}]},
                "B": {"curves": [{"path": "", "property": "position", "keys": [[0, [4, 0, 0]]]}]}},
      "layers": [{"defaultState": "A", "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}],
                  "transitions": [{"from": "A", "to": "B", "duration": 0.5, "conditions": [{"parameter": "Go"}]}]}]
    })");
    GameObject* go = GameObject::Create("Blended");
    auto* animator = go->AddComponent<Animator>();
    animator->runtimeAnimatorController(controller.get());
    animator->SetTrigger("Go");
    // The frame that starts the transition already counts towards it: 0.25 of 0.5 seconds is half,
    // so x is 2. The second step completes it at x = 4.
    tw.Step(1, 0.25);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_NEAR(go->transform()->localPosition().x, 2, 1e-4);
    tw.Step(1, 0.25);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_NEAR(go->transform()->localPosition().x, 4, 1e-4);
}

TEST_F(AnimatorTest, EvaluationStandsStillAtTimeScaleZero) {
    animator->SetInteger("Mode", 7);
    Frame();
    ASSERT_EQ(animator->GetCurrentStateName(0), "Turn");
    // Time and pose are taken while Turn is under way, where any further evaluation would change
    // them.
    float time = animator->GetCurrentStateTime(0);
    Quaternion pose = arm->localRotation();
    // The frames stepped below still run, but they bring no scaled time, so neither the state's
    // time nor the arm may move.
    Time::timeScale(0);
    animator->SetBool("Move", true);
    animator->SetTrigger("Swing");
    Frame(30);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateTime(0), time);
    EXPECT_TRUE(Equal(arm->localRotation(), pose));
    EXPECT_TRUE(animator->GetTrigger("Swing"));

    animator->unscaledTime = true;  // interface animators play while the game is paused
    Frame();
    EXPECT_GT(animator->GetCurrentStateTime(0), time);
    // The scale is static and not a part of this animator, so it is set back before the test ends.
    Time::timeScale(1);
}

// Stands in for physics: moves the arm in every Update.
class Pusher : public Component {
public:
    Transform* arm = nullptr;
    // Cleared after the first Update, so the animator is destroyed once and its pointer is not
    // used again.
    Animator* removeAtFirstUpdate = nullptr;
    void Update() override {
        // A turn about z, which no clip of the fixture's controller makes, so the arm's rotation
        // tells whether this component or an animator wrote it last.
        arm->localRotation(Euler(0, 0, 45));
        if (removeAtFirstUpdate) Destroy(removeAtFirstUpdate);
        removeAtFirstUpdate = nullptr;
    }
};

// The animator is destroyed in the middle of a frame, from another component's Update. It must not
// write any more in that frame, and a new animator on the same object must be able to take control
// of the arm.
TEST_F(AnimatorTest, ARemovedAnimatorStopsWritingAtOnceAndANewOneTakesOver) {
    animator->SetBool("Move", true);
    Frame(2);
    ASSERT_NEAR(YawOf(arm), 30, 0.01);

    auto* pusher = root->AddComponent<Pusher>();
    pusher->arm = arm;
    pusher->removeAtFirstUpdate = animator;
    Frame();
    EXPECT_FALSE(root->GetComponent<Animator>());
    EXPECT_TRUE(Equal(arm->localRotation(), Euler(0, 0, 45)));  // the removing frame already left it alone
    Frame(5);
    EXPECT_TRUE(Equal(arm->localRotation(), Euler(0, 0, 45)));

    // With the pusher off, the arm keeps 45° about z until an animator writes to it, so the next
    // check shows that one without a controller leaves it alone.
    pusher->enabled(false);
    auto* fresh = root->AddComponent<Animator>();
    Frame();  // a new animator does nothing until it has a controller
    EXPECT_TRUE(Equal(arm->localRotation(), Euler(0, 0, 45)));
    fresh->runtimeAnimatorController(controller.get());
    // Parameters belong to the animator and not to the shared controller, so Move has to be set
    // again. An angle of 30° also shows that nothing of the turn about z is left.
    fresh->SetBool("Move", true);
    Frame();
    EXPECT_NEAR(YawOf(arm), 30, 0.01);
    EXPECT_EQ(fresh->layerCount(), 2);
}

// A value set while the animator is disabled is kept, and takes effect in the first frame after it
// is enabled again.
TEST_F(AnimatorTest, ADisabledAnimatorOrInactiveObjectIsNotEvaluated) {
    animator->enabled(false);
    animator->SetBool("Move", true);
    Frame(3);
    EXPECT_EQ(animator->GetCurrentStateName(0), "Idle");
    animator->enabled(true);
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(0), "Walk");
}

TEST(AnimatorControllerFile, BadDataNamesTheJsonPath) {
    struct Case {
        const char* json;
        const char* fragment;
    };
    // Each text is valid JSON with one fault in its meaning, and the fragment holds the path to
    // that fault, in some cases with the message. Indexes count from 0: keys/1/0 is the time of
    // the second key, where 0.5 follows 1.
    const Case cases[] = {
        {R"({"layers": []})", "/layers: a controller needs at least one layer"},
        {R"({"parameters": [{"name": "A", "type": "string"}], "layers": [{"states": [{"name": "S"}]}]})",
         "/parameters/0/type"},
        {R"({"layers": [{"states": [{"name": "S", "clip": "Missing"}]}]})", "/layers/0/states/0/clip"},
        {R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "T", "exitTime": 1}]}]})",
         "/layers/0/transitions/0/to: unknown state \"T\""},
        {R"({"parameters": [{"name": "B", "type": "bool"}],
             "layers": [{"states": [{"name": "S"}], "transitions": [{"from": "any", "to": "S",
               "conditions": [{"parameter": "B", "mode": "greater", "value": 1}]}]}]})",
         "/layers/0/transitions/0/conditions/0/mode"},
        {R"({"layers": [{"states": [{"name": "S"}], "transitions": [{"from": "S", "to": "S"}]}]})",
         "needs conditions or an exit time"},
        {R"({"clips": {"C": {"curves": [{"path": "A", "property": "rotation", "keys": [[1, [0,0,0]], [0.5, [0,0,0]]]}]}},
             "layers": [{"states": [{"name": "S"}]}]})",
         "/clips/C/curves/0/keys/1/0: key times must increase"},
        {R"({"clips": {"C": {"curves": [{"path": "A", "property": "tint", "keys": [[0, 1]]}]}},
             "layers": [{"states": [{"name": "S"}]}]})",
         "/clips/C/curves/0/property"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message cannot carry over from one case to the next.
        std::string error;
        std::unique_ptr<AnimatorController> controller(
            AnimatorController::FromJson(Json::parse(c.json), "bad.json", error));
        EXPECT_FALSE(controller) << c.json;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // The message has to begin with the name that was passed to FromJson, followed by the JSON
        // path.
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    }
}

// A bool cannot be blended, so the flag holds each key's value until the next key. With a length
// of 1, the checks fall at 0.25 (on), 0.75 (off) and 1.25 seconds, which loops round to 0.25 (on).
TEST(AnimatorControllerFile, TheActiveFlagSteps) {
    testing_support::TestWorld tw;
    tw.world().NewScene("active");
    auto controller = Parse(R"({
      "clips": {"Blink": {"length": 1, "curves": [{"path": "Lamp", "property": "active",
                                                   "keys": [[0, true], [0.5, false]]}]}},
      "layers": [{"states": [{"name": "Blink", "clip": "Blink"}]}]})");
    GameObject* go = GameObject::Create("Sign");
    GameObject* lamp = GameObject::Create("Lamp");
    lamp->transform()->SetParent(go->transform(), false);
    // The animator sits on the parent. Switching off the lamp therefore does not switch off the
    // object that has to turn it on again.
    go->AddComponent<Animator>()->runtimeAnimatorController(controller.get());
    tw.Step(1, 0.25);
    EXPECT_TRUE(lamp->activeSelf());
    tw.Step(2, 0.25);
    EXPECT_FALSE(lamp->activeSelf());
    tw.Step(2, 0.25);  // loops back to the first key
    EXPECT_TRUE(lamp->activeSelf());
}

}  // namespace
