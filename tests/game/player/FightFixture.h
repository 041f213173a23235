#pragma once
// A small fight rig: the eye (main camera) at head height looking down +z, the grapple and its
// hook on the right, the left arm with its LeftHandAnimator, Hand and the real arm controllers, the
// fight controller with its shoot system, a tap area, and hittable test targets with trigger boxes
// placed in front of the eye. Taps go through the real tap reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/grapple/Hook.h"
#include "game/grapple/IHit.h"
#include "game/player/LeftHandAnimator.h"
#include "game/player/PlayerFightController.h"
#include "game/route/FightWaypoints.h"
#include "tests/support/TestWorld.h"

namespace fight_test {

using namespace engine;
using namespace game;

constexpr double kStep = 1.0 / 60.0;

/// The rig; `extraObjects` are appended to its object list (JSON, with a leading comma).
inline std::string FightScene(const std::string& extraObjects = "") {
    return R"({"name": "Fight", "objects": [
    {"name": "Level", "components": [{"type": "TimeController"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "TapArea", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "CliclReader", "_clickDelay": 0.05}]}]},
    {"name": "Fighter", "id": "fighter", "components": [
        {"type": "PlayerFightController", "_hand": "#leftArm", "_grapple": "#launcher", "_ignoreRaycast": [9, 10, 12]},
        {"type": "ShootSystem"}]},
    {"name": "Eye", "tag": "MainCamera", "transform": {"position": [0, 1.6, 0]},
     "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.05, "farClipPlane": 400}],
     "children": [
        {"name": "LeftArm", "id": "leftArm", "transform": {"position": [-0.2, -0.34, 0.75]}, "components": [
            {"type": "Animator", "controller": "animators/PlayerHand"},
            {"type": "LeftHandAnimator", "_animator": "#leftArm", "_hook": "#hook"},
            {"type": "Hand", "_meshAnimator": "#armModel", "_playerFightController": "#fighter", "_hook": "#hook",
             "_figtRotation": [-20, 18, 0], "_inHandTransform": "#inHand", "_ignorRaycast": [9, 10, 12]}],
         "children": [{"name": "Model", "children": [
            {"name": "Arm", "id": "armModel", "components": [{"type": "Animator", "controller": "animators/PlayerArmModel"}],
             "children": [{"name": "Hand"}, {"name": "InHand", "id": "inHand"}]}]}]},
        {"name": "RightArm", "transform": {"position": [0.2, -0.34, 0.75]}, "children": [
            {"name": "Launcher", "id": "launcher", "components": [{"type": "Grapple", "_hook": "#hook"}]},
            {"name": "Hook", "id": "hook", "transform": {"position": [0, 0.07, 0.16]},
             "components": [{"type": "Hook", "_openHook": "#hook/Open", "_lockedHook": "#hook/Locked"}],
             "children": [{"name": "Open", "active": false}, {"name": "Locked"}]}]}]},
    {"name": "Point", "transform": {"position": [0, 0, 0]}, "components": [{"type": "FightPoint"}]},
    {"name": "AttractEnemy", "transform": {"position": [0, 0, 30]}, "components": [{"type": "AttractEnemyPoint"}]})" +
           extraObjects + "]}";
}

/// A hittable, catchable object whose answers the test sets; it writes down what it is asked.
class Target : public Component, public IHit, public IInHandObject {
public:
    void Hit(Vector3, bool, int, HitAction) override {}
    void Throw(Vector3) override {}
    Transform* GetConnectTransform() override { return transform(); }
    Transform* GetTransform() override { return transform(); }
    Ref<Component> GetObject() override { return gone ? Ref<Component>() : Ref<Component>(this); }
    void ConnectAssign() override {}
    ShootAction Click(Vector3) override {
        ++clicks;
        return clickAnswer;
    }
    IInHandObject* GetInHandObject() override { return this; }
    void ShootDiraction(Vector3 d, float force, float throYBias) override {
        directions.push_back(d);
        forces.push_back(force + throYBias * 100);
        shotAt = Time::time();
    }
    void ShootPoint(Vector3 point) override { points.push_back(point); }
    WeaponShootAction GetShootAction(Vector3) override {
        ++shootQuestions;
        return shootAnswer;
    }
    InHandAction GetConnectAction() override { return connectAnswer; }
    HookConnectAction GetHookConnectAction() override { return hookAnswer; }
    bool TryConnectToHook(Hook* hook) override {
        transform()->SetParent(hook->transform());
        return true;
    }
    void ConnectToHand(Hand*) override {
        ++arrivals;
        arrivedAt = Time::time();
    }
    void Drop(bool down) override { drops.push_back(down); }

    ShootAction clickAnswer = ShootAction::ShootGrapple;
    WeaponShootAction shootAnswer = WeaponShootAction::Throw;
    InHandAction connectAnswer = InHandAction::HandConnectAnimation;
    HookConnectAction hookAnswer = HookConnectAction::WaitConnect;
    bool gone = false;  // answers as an object already destroyed
    int clicks = 0, shootQuestions = 0, arrivals = 0;
    float arrivedAt = -1, shotAt = -1;
    std::vector<Vector3> directions, points;
    std::vector<float> forces;
    std::vector<bool> drops;
};

/// Counts the strikes the fight controller orders and the shots the hook takes.
class Tally : public Component {
public:
    void Watch(PlayerFightController* fight, Hook* hook, Hand* hand) {
        fight->HitEvent.Subscribe(this, &Tally::Hit);
        hook->HookShootEvent.Subscribe(this, &Tally::Shot);
        hand->ShootAvilableEvent.Subscribe(this, &Tally::Available);
    }
    void Hit(bool faster) { strikes.push_back(faster); }
    void Shot() { ++shots; }
    void Available() { availableAt = Time::time(); }
    std::vector<bool> strikes;
    int shots = 0;
    float availableAt = -1;
};

class FightTest : public ::testing::Test {
protected:
    void SetUp() override {
        FlySettings::ResetToDefaults();
        ASSERT_TRUE(world.LoadJson(FightScene(ExtraObjects()))) << Log::Lines().back().text;
        world.Step(2, kStep);
        Time::timeScale(1.0f);
        fight = world.Find("Fighter")->GetComponent<PlayerFightController>();
        grapple = world.Find("Launcher")->GetComponent<Grapple>();
        hook = grapple->Hook();
        hand = world.Find("LeftArm")->GetComponent<Hand>();
        point = world.Find("Point")->GetComponent<FightPoint>();
        attractPoint = world.Find("AttractEnemy")->GetComponent<AttractEnemyPoint>();
        tally = GameObject::Create("Tally")->AddComponent<Tally>();
        tally->Watch(fight, hook, hand);
    }

    void TearDown() override {
        // Every trigger the hand sets must exist in the arm controllers.
        EXPECT_EQ(Log::Errors("parameter \""), 0);
        Time::timeScale(1.0f);
    }
    virtual std::string ExtraObjects() { return ""; }

    Target* MakeTarget(Vector3 at, const std::string& name = "Target") {
        GameObject* go = GameObject::Create(name);
        go->transform()->position(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger(true);
        return go->AddComponent<Target>();
    }
    /// A tap on the screen point of a world position, handled in the next frame; the frames after
    /// it keep the next tap clear of the tap reader's own 0.05 s.
    void TapAt(Vector3 worldPoint) {
        const Vector3 s = Camera::main()->WorldToScreenPoint(worldPoint);
        world.Tap(s.x, s.y);
        world.Step(4, kStep);
    }
    /// A tap above the horizon, inside the view, where there is nothing to meet.
    void TapSky() { TapAt(kSkyPoint); }
    static inline const Vector3 kSkyPoint{0, 9.6f, 20};
    /// A fight point's fight, open once its opening delay of 0.7 game s is over.
    void OpenFight() {
        FIghtHandlers::StartFight(point);
        world.StepSeconds(0.75, kStep);
        ASSERT_TRUE(fight->InFight());
    }
    template <class F>
    bool StepUntil(F done, int maxFrames = 600) {
        return world.StepUntil(done, maxFrames, kStep);
    }
    Animator* HandAnimator() { return world.Find("LeftArm")->GetComponent<Animator>(); }
    Animator* ModelAnimator() { return world.Find("Arm")->GetComponent<Animator>(); }

    testing_support::TestWorld world;
    PlayerFightController* fight = nullptr;
    Grapple* grapple = nullptr;
    Hook* hook = nullptr;
    Hand* hand = nullptr;
    FightPoint* point = nullptr;
    AttractEnemyPoint* attractPoint = nullptr;
    Tally* tally = nullptr;
};

}  // namespace fight_test
