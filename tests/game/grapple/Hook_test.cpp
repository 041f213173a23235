// The grapple and its hook: the route shot's and the fight shot's cycles, the refusals, targets that
// move, vanish or are not there, and the return speed in a fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hook.h"
#include "game/grapple/IHit.h"
#include "game/route/Waypoint.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

// A launcher at the origin with its hook beside it, and a lit point 30 units ahead.
constexpr const char* kScene = R"({"name": "Grapple", "objects": [
    {"name": "Level", "components": [{"type": "TimeController"}]},
    {"name": "Arm", "transform": {"position": [0, 1, 0]}, "children": [
        {"name": "Launcher", "id": "launcher", "components": [{"type": "Grapple", "_hook": "#hook"}]},
        {"name": "Hook", "id": "hook", "transform": {"position": [0, 0, 0.5]},
         "components": [{"type": "Hook", "_openHook": "#hook/Open", "_lockedHook": "#hook/Locked"}],
         "children": [{"name": "Open", "active": false}, {"name": "Locked"}]}]},
    {"name": "Target", "id": "target", "transform": {"position": [0, 1, 30.5]},
     "components": [{"type": "AttractPoint"}]}]})";

/// A catchable object whose answers the test sets.
class Catchable : public engine::Component, public IHit, public IInHandObject {
public:
    void Hit(Vector3, bool, int, HitAction) override {}
    void Throw(Vector3) override {}
    engine::Transform* GetConnectTransform() override { return transform(); }
    engine::Transform* GetTransform() override { return transform(); }
    engine::Ref<engine::Component> GetObject() override { return engine::Ref<engine::Component>(this); }
    void ConnectAssign() override {}
    ShootAction Click(Vector3) override { return ShootAction::ShootGrapple; }
    IInHandObject* GetInHandObject() override { return this; }
    void ShootDiraction(Vector3, float, float) override {}
    void ShootPoint(Vector3) override {}
    WeaponShootAction GetShootAction(Vector3) override { return WeaponShootAction::Throw; }
    InHandAction GetConnectAction() override { return InHandAction::HandConnectAnimation; }
    HookConnectAction GetHookConnectAction() override { return HookConnectAction::WaitConnect; }
    // Refused offers are counted too, so a test can tell a hook that asked and was turned down
    // from one that never asked. Accepting means becoming the hook's child, which is what carries
    // the object home.
    bool TryConnectToHook(Hook* hook) override {
        ++offers;
        if (accept) transform()->SetParent(hook->transform());
        return accept;
    }
    void ConnectToHand(Hand*) override {}
    void Drop(bool) override {}

    bool accept = true;
    int offers = 0;
};

/// Writes down the hook's and the grapple's events in order.
class Journal : public engine::Component {
public:
    // Both sources write into one list, so their relative order can be checked. The hook and the
    // grapple each have a HookAssigned event, hence the two different texts; the tests expect the
    // grapple's entry first.
    void Watch(Hook* hook, Grapple* grapple) {
        hook->HookShootEvent.Subscribe(this, &Journal::Shot);
        hook->HookAssigned.Subscribe(this, &Journal::Assigned);
        hook->HookConnectEvent.Subscribe(this, &Journal::Connected);
        hook->HookIsBackEvent.Subscribe(this, &Journal::Back);
        grapple->HookAssigned.Subscribe(this, &Journal::GrappleAssigned);
    }
    void Shot() { Add("shoot"); }
    void Assigned() { Add("assigned"); }
    void GrappleAssigned() { Add("grapple assigned"); }
    void Connected(IInHandObject* o) { Add(o ? "connect" : "connect null"); }
    void Back(IInHandObject* o) {
        Add(o ? "back with object" : "back empty");
        // Overwritten by each return and never reset here. A test that waits for a second return
        // must put it back to -1 first, or StepUntilBack ends at once.
        backAt = engine::Time::time();
    }
    void Add(const std::string& what) {
        events.push_back(what);
        // Kept parallel to events: times[i] is the moment events[i] was written, so times[0] is
        // the shot's time when a test's first entry is "shoot".
        times.push_back(engine::Time::time());
    }
    std::vector<std::string> events;
    std::vector<float> times;
    float backAt = -1;
};

class GrappleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(kScene));
        world.Step(2, 0.02);  // starts, and the time controller's tween to the default speed
        // The speed checks below treat a 0.02 step as 0.02 game seconds, which holds only at scale
        // 1. It is set after the steps above so that the controller's start tween does not change
        // it again.
        engine::Time::timeScale(1.0f);
        grapple = world.Find("Launcher")->GetComponent<Grapple>();
        hook = grapple->Hook();
        target = world.Find("Target")->GetComponent<Waypoint>();
        journal = engine::GameObject::Create("Journal")->AddComponent<Journal>();
        journal->Watch(hook, grapple);
    }
    Vector3 HookPosition() const { return hook->transform()->position(); }
    // Read afresh on each call, because the home hangs under the arm and moves when a test moves
    // the arm.
    Vector3 Home() const { return hook->StartTransform()->position(); }
    // Running out of frames is not a failure here: the loop just ends, so callers check the
    // journal or the positions afterwards. The default limit is 400 x 0.02 = 8 seconds.
    void StepUntilBack(int maxFrames = 400) {
        for (int i = 0; i < maxFrames && journal->backAt < 0; ++i) world.Step(1, 0.02);
    }
    Catchable* MakeCatchable(Vector3 at) {
        auto* go = engine::GameObject::Create("Catchable");
        go->transform()->position(at);
        return go->AddComponent<Catchable>();
    }

    testing_support::TestWorld world;
    Grapple* grapple = nullptr;
    Hook* hook = nullptr;
    Waypoint* target = nullptr;
    Journal* journal = nullptr;
};

TEST_F(GrappleTest, TheHookMakesItsHomeBesideItselfUnderTheArm) {
    ASSERT_TRUE(hook->StartTransform());
    // The home is a sibling of the hook, not its child: it stays behind when the hook flies out
    // but still follows the arm. Its position is the arm's y of 1 plus the hook's local z of 0.5.
    EXPECT_EQ(hook->StartTransform()->parent(), hook->transform()->parent());
    EXPECT_TRUE(engine::Equal(Home(), Vector3(0, 1, 0.5f)));
    EXPECT_FLOAT_EQ(hook->_currentSpeed, 60.0f);
    EXPECT_TRUE(hook->IsCalm());
}

TEST_F(GrappleTest, ARouteShotFliesArrivesHoldsAndComesHomeInOrder) {
    grapple->ShootToPoint(target);
    EXPECT_TRUE(grapple->IsBusy());
    EXPECT_TRUE(hook->_openHook->activeSelf());
    EXPECT_FALSE(hook->_lockedHook->activeSelf());
    ASSERT_EQ(journal->events, std::vector<std::string>{"shoot"});

    // 60 units per second: the 30 units are covered within half a second.
    for (int i = 0; i < 40 && journal->events.size() < 2; ++i) world.Step(1, 0.02);
    ASSERT_EQ(journal->events, (std::vector<std::string>{"shoot", "grapple assigned", "assigned"}));
    EXPECT_LE(engine::Distance(HookPosition(), target->transform()->position()), 1.0f);
    const float arrivedAt = journal->times[1];

    // It holds at the point and follows it while the point moves.
    target->transform()->position({2, 1, 30.5f});
    // Five frames are 0.1 s, well inside the pause of at least 0.45 s, so the hook is still
    // holding when its position is compared.
    world.Step(5, 0.02);
    EXPECT_TRUE(grapple->IsBusy());
    EXPECT_LT(engine::Distance(HookPosition(), Vector3(2, 1, 30.5f)), 0.01f);

    StepUntilBack();
    ASSERT_EQ(journal->events.back(), "back empty");
    EXPECT_GE(journal->backAt - arrivedAt, 0.45f);  // the pause, then the flight home at 60
    // The way home is about 30 units, or 0.5 s at 60 units per second; the remaining 0.1 s allows
    // for whole frames.
    EXPECT_LT(journal->backAt - arrivedAt, 0.45f + 0.6f);
    EXPECT_TRUE(engine::Equal(HookPosition(), Home()));
    EXPECT_FALSE(grapple->IsBusy());
    EXPECT_TRUE(hook->_lockedHook->activeSelf());
    EXPECT_TRUE(hook->IsCalm());
}

TEST_F(GrappleTest, EveryShotReplaysTheMuzzleEffectAndTheLastShotsSparksLiveOn) {
    auto* muzzle = engine::GameObject::Create("Muzzle")->AddComponent<engine::ParticleSystem>();
    muzzle->rateOverTime = 0;  // only what was emitted before is alive
    // The order matters: the system is stopped first and then given exactly 5 particles. With no
    // emission over time, a count other than 5 after the shot would mean that the replay cleared
    // or added some.
    muzzle->Stop();
    muzzle->Emit(5);
    grapple->_shootEffect = muzzle;
    grapple->ShootToPoint(target);
    EXPECT_TRUE(muzzle->isPlaying());
    EXPECT_EQ(muzzle->particleCount(), 5);
}

TEST_F(GrappleTest, ATapWhileTheHookStillReturnsWaitsAndTheShotLeavesOnceTheHookIsHome) {
    hook->transform()->position({0, 1, 20});  // out from an earlier shot
    hook->Return();
    // Three frames at 60 units per second cover at most 3.6 of the 19.5 units home, so the hook is
    // surely still on its way when the tap comes.
    world.Step(3, 0.02);
    ASSERT_TRUE(hook->IsReturning());
    ASSERT_FALSE(grapple->IsBusy());

    grapple->ShootToPoint(target);
    // The grapple reports busy from the tap, although the hook has not left yet and no "shoot" has
    // been written.
    EXPECT_TRUE(grapple->IsBusy());
    EXPECT_TRUE(journal->events.empty()) << "not while the hook is on its way home";
    for (int i = 0; i < 100 && journal->events.size() < 3; ++i) {
        world.Step(1, 0.02);
        EXPECT_TRUE(grapple->IsBusy()) << "busy with the tap it took, frame " << i;
    }
    // Home and straight out again: the grapple is never free in between.
    ASSERT_EQ(journal->events, (std::vector<std::string>{"shoot", "grapple assigned", "assigned"}));
    StepUntilBack();
    EXPECT_EQ(journal->events.back(), "back empty");
    EXPECT_FALSE(grapple->IsBusy());
}

TEST_F(GrappleTest, AWaitingShotIsDroppedWhenTheHookIsCalledHome) {
    hook->transform()->position({0, 1, 20});
    hook->Return();
    world.Step(3, 0.02);
    grapple->ShootToPoint(target);
    hook->Return();  // the defeat's call home
    StepUntilBack();
    // Another 0.6 s after the return, so that a shot that was merely postponed would still show up
    // in the count.
    world.Step(30, 0.02);
    EXPECT_EQ(std::count(journal->events.begin(), journal->events.end(), "shoot"), 0);
}

TEST_F(GrappleTest, ACallHomeStartedBeforeAShotDoesNotUndoIt) {
    // The aim calls the hook home as it begins; the player taps before that call has woken.
    for (int framesBefore : {0, 1}) {
        // With 0 the tap falls in the same frame that starts the coroutine, with 1 it comes a
        // frame later. Both passes share one world, so the journal and backAt are reset each time.
        SCOPED_TRACE(framesBefore);
        journal->events.clear();
        journal->backAt = -1;
        hook->StartCoroutine(hook->CorReturn(0.0f));
        world.Step(framesBefore, 0.02);
        grapple->ShootToPoint(target);
        for (int i = 0; i < 40 && journal->events.size() < 3; ++i) world.Step(1, 0.02);
        EXPECT_EQ(journal->events, (std::vector<std::string>{"shoot", "grapple assigned", "assigned"}));
        StepUntilBack();
        // An assert, since the next pass needs a free grapple to begin with.
        ASSERT_FALSE(grapple->IsBusy());
    }
}

TEST_F(GrappleTest, AFightShotIntoTheVoidFliesAtAQuarterSpeedAndComesBackEmpty) {
    const Vector3 point = Vector3(0, 1, 0.5f) + Vector3(0, 0, 20);
    grapple->Shoot(point, nullptr);
    EXPECT_TRUE(grapple->IsBusy());
    // One frame goes by before the start is measured, so the ten frames that follow are all
    // flight: 15 x 0.2 = 3 units.
    world.Step(1, 0.02);
    const float z = HookPosition().z;
    world.Step(10, 0.02);  // 15 units per second
    EXPECT_NEAR(HookPosition().z - z, 15.0f * 0.2f, 1e-3f);
    for (int i = 0; i < 200 && journal->events.size() < 2; ++i) world.Step(1, 0.02);
    ASSERT_EQ(journal->events, (std::vector<std::string>{"shoot", "grapple assigned", "assigned"}));
    EXPECT_LE(engine::Distance(HookPosition(), point), 1.0f);
    StepUntilBack();
    EXPECT_EQ(journal->events.back(), "back empty");
    EXPECT_FALSE(grapple->IsBusy());
}

TEST_F(GrappleTest, ASecondFightShotWithinTheShotDelayIsRefused) {
    // Called on the hook directly to get its yes or no. The target is 1.5 units from home, 0.1 s
    // of flight at 15 units per second.
    ASSERT_TRUE(hook->TryShoot(Vector3(0, 1, 2.0f), nullptr));  // arrives and is home well within 0.5 s
    StepUntilBack();
    // The hook must be home by now; otherwise the refusal below could come from its return rather
    // than from the delay.
    ASSERT_GE(journal->backAt, 0.0f);
    while (engine::Time::time() < journal->times[0] + 0.5f) world.Step(1, 0.02);
    grapple->Shoot(Vector3(0, 1, 2.0f), nullptr);
    // A refused shot must not leave the grapple busy, since no return would follow to free it.
    EXPECT_FALSE(grapple->IsBusy());
    EXPECT_EQ(std::count(journal->events.begin(), journal->events.end(), "shoot"), 1);
    while (engine::Time::time() < journal->times[0] + 1.0f) world.Step(1, 0.02);
    EXPECT_TRUE(hook->TryShoot(Vector3(0, 1, 2.0f), nullptr));
}

TEST_F(GrappleTest, AFightShotFollowsAMovingTargetCatchesItAndBringsItHome) {
    Catchable* prop = MakeCatchable({0, 1, 12});
    grapple->Shoot(prop->transform()->position(), prop);
    for (int i = 0; i < 200 && journal->events.size() < 2; ++i) {
        // 0.05 per frame is 2.5 units per second, much slower than the hook's 15, so the hook
        // catches up. The flight of about 11 units takes some 35 frames, which moves the prop well
        // past the x of 1 checked below.
        prop->transform()->position(prop->transform()->position() + Vector3(0.05f, 0, 0));
        world.Step(1, 0.02);
    }
    ASSERT_GE(journal->events.size(), 2u);
    EXPECT_LE(engine::Distance(HookPosition(), prop->transform()->position()), 1.0f);
    EXPECT_GT(prop->transform()->position().x, 1.0f);  // it did move away from where it was tapped
    EXPECT_EQ(prop->offers, 1);
    EXPECT_EQ(journal->events.back(), "connect");
    EXPECT_EQ(hook->InHandObject(), prop);
    StepUntilBack();
    EXPECT_EQ(journal->events.back(), "back with object");
    // The hook lets go of its reference on arrival but leaves the object parented to itself;
    // whoever handles the back event has to take it over from there.
    EXPECT_EQ(hook->InHandObject(), nullptr);
    EXPECT_EQ(prop->transform()->parent(), hook->transform());  // carried home on the hook
    EXPECT_LE(engine::Distance(prop->transform()->position(), Home()), 1.0f);
}

TEST_F(GrappleTest, AnObjectThatRefusesTheHookLeavesItToReturnEmpty) {
    Catchable* prop = MakeCatchable({0, 1, 6});
    prop->accept = false;
    grapple->Shoot(prop->transform()->position(), prop);
    StepUntilBack();
    // One refusal is final: the hook does not offer itself again while it turns back.
    EXPECT_EQ(prop->offers, 1);
    EXPECT_EQ(journal->events.back(), "back empty");
    EXPECT_EQ(std::count(journal->events.begin(), journal->events.end(), "connect"), 0);
}

TEST_F(GrappleTest, ATargetDestroyedOnTheWayLeavesTheHookToFlyOnToThePointAndReturnEmpty) {
    Catchable* prop = MakeCatchable({0, 1, 12});
    const Vector3 tapped = prop->transform()->position();
    grapple->Shoot(tapped, prop);
    world.Step(5, 0.02);
    // The move puts the last seen position 5 units from the tapped point. With a tolerance of 1,
    // the distance check below can tell which of the two the hook flew to.
    prop->transform()->position({5, 1, 12});  // it moved, then it is gone
    world.Step(1, 0.02);
    engine::Destroy(prop->gameObject());
    for (int i = 0; i < 200 && journal->events.size() < 2; ++i) world.Step(1, 0.02);
    ASSERT_GE(journal->events.size(), 2u);
    EXPECT_LE(engine::Distance(HookPosition(), tapped), 1.0f);
    StepUntilBack();
    EXPECT_EQ(journal->events.back(), "back empty");
}

TEST_F(GrappleTest, InAFightTheHookReturnsAtAnEighthOfItsSpeed) {
    FIghtHandlers::StartFight(target);
    // 60 / 8 = 7.5 units per second, set as soon as the fight starts and before any shot.
    EXPECT_FLOAT_EQ(hook->_currentSpeed, 7.5f);
    grapple->Shoot(Vector3(0, 1, 10.5f), nullptr);
    for (int i = 0; i < 200 && !hook->IsReturning(); ++i) world.Step(1, 0.02);
    // One frame into the return before measuring, so that the ten frames after it are all at the
    // return speed: 7.5 x 0.2 = 1.5 units.
    world.Step(1, 0.02);
    const float before = engine::Distance(HookPosition(), Home());
    world.Step(10, 0.02);
    EXPECT_NEAR(before - engine::Distance(HookPosition(), Home()), 7.5f * 0.2f, 0.05f);
    FIghtHandlers::EndFight(target);
    EXPECT_FLOAT_EQ(hook->_currentSpeed, 60.0f);
}

TEST_F(GrappleTest, FarFromTheOriginUnderATurnedArmTheHookStillComesHome) {
    // Where a long level's last fights are: the positions read back under the turned arm are a few
    // float steps off what was written, which no exact test for arrival ever passes.
    engine::Transform* arm = world.Find("Arm")->transform();
    for (const Vector3& at : {Vector3(-2.86f, 18, 261.7f), Vector3(3.4f, 0, 145.9f), Vector3(1, 23, 402.3f)}) {
        SCOPED_TRACE(at.z);
        // Moving the arm takes the hook and its home along, so the shot below has to work out its
        // point from Home() after this line.
        arm->SetPositionAndRotation(at, engine::Euler(3, 7, 0));
        journal->backAt = -1;
        FIghtHandlers::StartFight(target);
        grapple->Shoot(Home() + arm->forward() * 8.0f, nullptr);
        // Eight units take about 0.5 s out and 1.1 s back. The 2000 frames are 40 s, so reaching
        // the limit means the hook never counted as home.
        StepUntilBack(2000);
        EXPECT_EQ(journal->events.back(), "back empty");
        EXPECT_FALSE(grapple->IsBusy());
        FIghtHandlers::EndFight(target);
        // 1.2 s of waiting; without it the next pass's shot could be refused, which would leave no
        // return to wait for.
        world.Step(60, 0.02);  // past the shot delay
    }
}

TEST_F(GrappleTest, ADefeatCallsTheHookHomeAndSwitchesTheLauncherOff) {
    grapple->ShootToPoint(target);
    // 0.1 s at 60 units per second: the hook is about 6 units out, well short of the target, when
    // the defeat comes.
    world.Step(5, 0.02);
    LevelHandlers::DefeatLevelEvent.Raise();
    world.Step(1, 0.02);
    // Only the launcher is switched off. The hook is a separate object under the arm, so it can go
    // on flying home afterwards.
    EXPECT_FALSE(grapple->gameObject()->activeSelf());
    StepUntilBack();
    EXPECT_TRUE(engine::Equal(HookPosition(), Home()));
}

}  // namespace
