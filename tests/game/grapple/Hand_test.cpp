// The hand: taking a catch in (3 units per game second, throwable 0.3 s after it arrives), the
// throw's timing, weapons held at once, dropping at the next waypoint, giving up a catch that
// never comes, strikes, and the left arm handing over what the hook brings home.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Enemy.h"
#include "game/ragdoll/RagdollController.h"
#include "tests/game/player/FightFixture.h"

namespace fight_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class HandTest : public FightTest {
protected:
    /// A catch already at the hand: it arrives on the first step of the move in.
    Target* HoldAtHand(InHandAction how = InHandAction::HandConnectAnimation) {
        Target* held = MakeTarget(hand->transform()->position(), "Held");
        held->GetComponent<BoxCollider>()->enabled(false);  // it must not stand in the aim's way
        held->connectAnswer = how;
        hand->Connect(held);
        return held;
    }
    Vector3 ModelEuler() { return ModelAnimator()->transform()->localEulerAngles(); }
};

TEST_F(HandTest, ACatchMovesInAtThreeUnitsASecondAndIsThrowableThreeTenthsAfterItArrives) {
    Target* caught = MakeTarget(hand->transform()->position() + Vector3(0.5f, -0.6f, 0), "Caught");
    hand->OnHookConnected(caught);
    hand->Connect(caught);
    EXPECT_EQ(caught->transform()->parent(), hand->transform());
    EXPECT_FALSE(hand->_waitConnect);
    EXPECT_TRUE(HandAnimator()->GetTrigger("Connected"));
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Connected"));

    // The first step ran inside Connect; then one step per frame of 3 x dt.
    const float distance = std::sqrt(0.5f * 0.5f + 0.6f * 0.6f);
    Vector3 last = caught->transform()->position();
    int frames = 0;
    while (caught->arrivals == 0 && frames < 120) {
        world.Step(1, kStep);
        ++frames;
        const Vector3 now = caught->transform()->position();
        if (caught->arrivals == 0) {
            EXPECT_NEAR(Distance(now, last), 3.0f * kFrame, 1e-4f);
        }
        last = now;
    }
    ASSERT_EQ(caught->arrivals, 1);
    EXPECT_NEAR(frames, distance / (3.0f * kFrame), 1.5f);
    EXPECT_FLOAT_EQ(tally->availableAt, caught->arrivedAt);

    // Before the 0.3 s are over a tap asks the object but starts no throw.
    world.StepSeconds(0.2, kStep);
    hand->Shoot();
    EXPECT_EQ(caught->shootQuestions, 1);
    EXPECT_FALSE(hand->_IsShoots);
    world.StepSeconds(0.12, kStep);
    hand->Shoot();
    EXPECT_TRUE(hand->_IsShoots);
}

TEST_F(HandTest, FarFromTheOriginUnderATurnedEyeACatchStillArrivesAndBecomesThrowable) {
    // Where a long level's last fights are: positions read back under the turned arm are a few
    // float steps off what was written, which no exact test for arrival ever passes.
    for (const Vector3& at : {Vector3(2.2f, 17.6f, 155.6f), Vector3(3.4f, 1.6f, 145.9f), Vector3(-2.9f, 19.6f, 261.7f),
                              Vector3(1, 24.6f, 402.3f)}) {
        SCOPED_TRACE(at.z);
        world.Find("Eye")->transform()->SetPositionAndRotation(at, Euler(4, 9, 0));
        Target* caught = MakeTarget(hand->transform()->position() + Vector3(0.5f, -0.6f, 0.2f), "Caught");
        hand->OnHookConnected(caught);
        hand->Connect(caught);
        for (int frames = 0; caught->arrivals == 0 && frames < 120; ++frames) world.Step(1, kStep);
        ASSERT_EQ(caught->arrivals, 1);
        world.StepSeconds(0.35, kStep);
        hand->Shoot();
        EXPECT_TRUE(hand->_IsShoots);
        world.StepSeconds(2, kStep);  // thrown, and the hand free again
        ASSERT_FALSE(hand->IsConnected());
    }
}

TEST_F(HandTest, AThrowReleasesAfterTheTwoAnimationDelaysAndTheNextCanStartAfterOneAndAQuarterSeconds) {
    Target* held = HoldAtHand();
    world.StepSeconds(0.35, kStep);
    ASSERT_TRUE(hand->_IsAvilableShoot);

    const float tappedAt = Time::time();
    hand->Shoot();
    EXPECT_TRUE(HandAnimator()->GetTrigger("Throw"));
    EXPECT_FALSE(ModelAnimator()->GetTrigger("Throw"));
    float modelThrowAt = -1;
    while (held->shotAt < 0 && Time::time() < tappedAt + 2) {
        world.Step(1, kStep);
        if (modelThrowAt < 0 && ModelAnimator()->GetCurrentStateName(0) == "Throw") modelThrowAt = Time::time();
        hand->Shoot();  // asked again while it runs: nothing
    }
    EXPECT_NEAR(modelThrowAt - tappedAt, 0.5f, kFrame * 1.5f);
    EXPECT_NEAR(held->shotAt - tappedAt, 0.65f, kFrame * 1.5f);
    ASSERT_EQ(held->directions.size(), 1u);
    EXPECT_NEAR(Magnitude(held->directions[0]), 2.0f, 1e-4f);  // the unit aim times the throw force
    EXPECT_FLOAT_EQ(held->forces[0], 1.0f);
    EXPECT_FALSE(hand->IsConnected());

    StepUntil([&] { return !hand->_IsShoots; });
    // Four waits in a row, each of which may resume up to a frame late.
    EXPECT_GE(Time::time() - tappedAt, 1.25f - 1e-4f);
    EXPECT_LE(Time::time() - tappedAt, 1.25f + 4 * kFrame);
}

TEST_F(HandTest, AWeaponIsHeldAtOnceAndFiresAtWhatTheAimRayMeetsOrAlongIt) {
    Target* weapon = HoldAtHand(InHandAction::HideHand);
    EXPECT_TRUE(hand->IsConnected());
    EXPECT_TRUE(HandAnimator()->GetTrigger("Hide"));
    EXPECT_EQ(weapon->transform()->parent(), nullptr);  // it brings itself to the in-hand node
    weapon->shootAnswer = WeaponShootAction::Shoot;

    hand->Shoot();  // nothing in front of the eye: along the aim, times the throw force
    ASSERT_EQ(weapon->directions.size(), 1u);
    EXPECT_NEAR(Magnitude(weapon->directions[0]), 2.0f, 1e-4f);

    MakeTarget({0, 1.6f, 10}, "Wall");
    TapAt({0, 1.6f, 10});  // the pointer now points at the wall
    hand->Shoot();
    ASSERT_EQ(weapon->points.size(), 1u);
    EXPECT_NEAR(weapon->points[0].z, 9.5f, 1e-3f);  // the near face of the wall's unit box
    EXPECT_TRUE(hand->IsConnected());

    weapon->shootAnswer = WeaponShootAction::throwWithoutAnimation;
    hand->Shoot();
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_TRUE(hand->_IsAvilableShoot);
    EXPECT_NEAR(Magnitude(weapon->directions.back()), 1.0f, 1e-4f);
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Reset"));
}

TEST_F(HandTest, StartingTheNextWaypointDropsWhatIsHeldDownEvenMidThrow) {
    Target* held = HoldAtHand();
    world.StepSeconds(0.35, kStep);
    hand->Shoot();
    world.StepSeconds(0.2, kStep);  // the throw has not let go yet
    ASSERT_TRUE(hand->_IsShoots);

    point->StartWay();
    EXPECT_EQ(held->drops, std::vector<bool>{true});
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_EQ(hand->InHandObject(), nullptr);
    EXPECT_TRUE(HandAnimator()->GetTrigger("Reset"));
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Reset"));
    world.StepSeconds(1.0, kStep);
    EXPECT_TRUE(held->directions.empty());  // the stopped throw never lets go

    // The hand is free for the next catch and its throw.
    Target* next = HoldAtHand();
    world.StepSeconds(0.35, kStep);
    hand->Shoot();
    world.StepSeconds(0.7, kStep);
    EXPECT_EQ(next->directions.size(), 1u);

    point->StartWay();  // an empty hand drops nothing
    EXPECT_EQ(held->drops.size(), 1u);
    EXPECT_TRUE(next->drops.empty());
}

TEST_F(HandTest, TheLeftArmHandsOverALivingCatchAndOtherwiseTheHandGivesUpWaiting) {
    Target* caught = MakeTarget({1, 1, 5}, "Caught");
    const Vector3 idle = ModelEuler();

    hook->HookIsBackEvent.Raise(nullptr);  // not waiting: nothing
    EXPECT_EQ(Log::Count(LogLevel::Info, "hand disconneceted"), 0);

    hook->HookConnectEvent.Raise(caught);
    EXPECT_TRUE(hand->_waitConnect);
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Grap"));
    world.StepSeconds(2.0, kStep);
    EXPECT_TRUE(Equal(Euler(ModelEuler()), Euler(-20, 18, 0)));  // turned to take the catch
    caught->gone = true;
    hook->HookIsBackEvent.Raise(caught);  // came home, but the catch died on the way
    EXPECT_FALSE(hand->_waitConnect);
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_EQ(Log::Count(LogLevel::Info, "hand disconneceted"), 1);
    EXPECT_TRUE(HandAnimator()->GetTrigger("Disconnect"));
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Disconnect"));
    world.StepSeconds(2.0, kStep);
    EXPECT_TRUE(Equal(Euler(ModelEuler()), Euler(idle)));

    caught->gone = false;
    hook->HookConnectEvent.Raise(caught);
    hook->HookIsBackEvent.Raise(caught);
    EXPECT_TRUE(hand->IsConnected());
    EXPECT_EQ(hand->InHandObject(), static_cast<IInHandObject*>(caught));
}

TEST_F(HandTest, AnObjectAlreadyGoneOrNotToBeTakenLeavesTheHandEmpty) {
    Target* gone = MakeTarget({0, 1, 5}, "Gone");
    gone->gone = true;
    hand->Connect(gone);
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Disconnect"));
    EXPECT_FALSE(hand->IsConnected());

    for (InHandAction how : {InHandAction::Throw, InHandAction::None}) {
        Target* other = MakeTarget({0, 1, 5}, "Other");
        other->connectAnswer = how;
        hand->Connect(other);
        EXPECT_FALSE(hand->IsConnected());
        EXPECT_EQ(other->transform()->parent(), nullptr);
    }
}

TEST_F(HandTest, AHeldObjectDestroyedInTheHandFreesIt) {
    Target* held = HoldAtHand();
    world.StepSeconds(0.35, kStep);
    Destroy(held->gameObject());
    world.Step(1, kStep);
    hand->Shoot();
    EXPECT_FALSE(hand->IsConnected());
    point->StartWay();  // nothing left to drop
}

TEST_F(HandTest, StrikesAndTheirWindUp) {
    Target* attacker = MakeTarget({0, 1, 5}, "Attracting");
    attacker->hookAnswer = HookConnectAction::StartHit;
    hand->OnHookConnected(attacker);
    EXPECT_FALSE(hand->_waitConnect);
    EXPECT_TRUE(HandAnimator()->GetTrigger("HitStart"));
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Hit"));
    world.Step(1, kStep);

    fight->HitEvent.Raise(false);
    EXPECT_TRUE(HandAnimator()->GetTrigger("Hit"));
    EXPECT_TRUE(ModelAnimator()->GetTrigger("HitEnd"));
    world.Step(1, kStep);

    FIghtHandlers::StartFight(point);  // a fight point: no wind-up
    EXPECT_FALSE(HandAnimator()->GetTrigger("HitStart"));
    FIghtHandlers::StartFight(attractPoint);
    EXPECT_TRUE(HandAnimator()->GetTrigger("HitStart"));
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Hit"));
}

TEST_F(HandTest, ADefeatSwitchesTheHandOffAndACatchComingHomeAfterIsNotTaken) {
    Target* caught = MakeTarget({1, 1, 5}, "Caught");
    hook->HookConnectEvent.Raise(caught);
    LevelHandlers::DefeatLevelEvent.Raise();
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    const int errors = Log::Errors();
    hook->HookIsBackEvent.Raise(caught);
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_EQ(caught->transform()->parent(), nullptr);
    EXPECT_EQ(Log::Errors(), errors);
}

// The real enemy, tapped, hooked, brought home, taken into the hand and thrown.
class HandWithEnemy : public HandTest {
protected:
    std::string ExtraObjects() override {
        return R"(, {"prefab": "prefabs/Enemy", "name": "Enemy", "transform": {"position": [0, 0, 8]}})";
    }
};

TEST_F(HandWithEnemy, ATappedEnemyIsHookedTakenInAtThreeUnitsASecondAndThrown) {
    auto* enemy = world.Find("Enemy")->GetComponent<Enemy>();
    ASSERT_TRUE(enemy);
    OpenFight();
    TapAt(enemy->transform()->position() + Vector3(0, 1.2f, 0));
    ASSERT_EQ(tally->shots, 1);
    ASSERT_TRUE(StepUntil([&] { return enemy->IsConnected(); }));
    ASSERT_TRUE(StepUntil([&] { return hand->IsConnected(); }));
    EXPECT_EQ(enemy->transform()->parent(), hand->transform());

    Vector3 last = enemy->transform()->position();
    for (int i = 0; i < 600 && tally->availableAt < 0; ++i) {
        world.Step(1, kStep);
        const Vector3 now = enemy->transform()->position();
        if (tally->availableAt < 0) {
            EXPECT_NEAR(Distance(now, last), 3.0f * kFrame, 1e-3f);
        }
        last = now;
    }
    EXPECT_TRUE(Equal(enemy->transform()->position(), hand->transform()->position()));
    EXPECT_FALSE(hand->_IsAvilableShoot);
    world.StepSeconds(0.32, kStep);
    EXPECT_TRUE(hand->_IsAvilableShoot);

    TapSky();
    EXPECT_TRUE(hand->_IsShoots);
    world.StepSeconds(0.7, kStep);
    EXPECT_TRUE(enemy->IsThrowd());
    EXPECT_FALSE(hand->IsConnected());
    const Vector3 released = enemy->RagdollController()->_hips->transform()->position();
    world.StepSeconds(0.3, kStep);
    // Thrown towards where the tap pointed: up and away from the eye.
    EXPECT_GT(enemy->RagdollController()->_hips->transform()->position().z, released.z + 0.5f);
}

}  // namespace
}  // namespace fight_test
