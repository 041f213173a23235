// The enemy as something the hook catches and the hand holds, throws and drops, and what its bones
// do with the contacts of a thrown body.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/game/enemies/EnemyFixture.h"

namespace enemy_test {
namespace {

using game::HookConnectAction;
using game::InHandAction;
using game::WeaponShootAction;

/// Every bone's velocity, in the controller's order.
std::vector<Vector3> Velocities(game::RagdollController& ragdoll) {
    // The velocities are copied out, so a list taken before a throw stays as it was and can be
    // subtracted bone by bone from one taken after.
    std::vector<Vector3> v;
    for (const Ref<Rigidbody>& body : ragdoll.Bones()) v.push_back(body->velocity());
    return v;
}

TEST_F(EnemyFight, ACatchDuringTheAttackCancelsTheKillAndTheEnemyHangsFromTheHook) {
    WalkUpAndAttack();
    Step(10);
    game::Hook* hook = MakeHook(enemy->transform()->position() + Vector3(0, 1.3f, 0));
    // Read before the catch, because the catch puts the enemy back at this remembered position,
    // and the check below compares against it.
    const Vector3 lastSeen = enemy->pastPosition;
    ASSERT_TRUE(enemy->TryConnectToHook(hook));
    EXPECT_TRUE(enemy->IsConnected());
    EXPECT_EQ(enemy->transform()->parent(), hook->transform());
    EXPECT_TRUE(Equal(enemy->transform()->position(), lastSeen));
    // Both connect events are heard before the enemy counts as caught.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"enemy connected free", "channel connect free"}));
    Step();
    EXPECT_FALSE(enemy->_bodyCollider);
    EXPECT_EQ(enemy->_animator->GetCurrentStateName(0), "Caught");

    // Seconds divided by kStep give frames, cut to a whole number. Two seconds leave time for a
    // kill that was not cancelled to show itself.
    Step(static_cast<int>(2.0 / kStep));
    EXPECT_TRUE(player->Alive());
    EXPECT_TRUE(enemy->IsAlive());

    // Caught once: the hook is refused from then on, and its bones refuse to connect too.
    EXPECT_FALSE(enemy->TryConnectToHook(MakeHook(kZero)));
    EXPECT_FALSE(Bone("Hips")->TryConnect(hook->transform()));
    // Still the two events of the first catch: a refused hook raises none.
    EXPECT_EQ(listener->heard.size(), 2u);
}

TEST_F(EnemyFight, AnEnemyLyingAfterAHitOrDeadRefusesTheHook) {
    enemy->Activate();
    Step(10);
    Bone("Hips")->Hit(kZero, false, 1, HitAction::Hard);
    Step(5);
    // The hips are measured after the fall has begun, to show that a refused hook does not carry
    // the body off. The 0.1 allowed below leaves room for one frame of physics.
    const Vector3 lying = Body("Hips")->transform()->position();
    EXPECT_FALSE(enemy->TryConnectToHook(MakeHook(Vector3(0, 2, 0))));
    EXPECT_FALSE(enemy->IsConnected());
    EXPECT_EQ(enemy->transform()->parent(), nullptr);
    EXPECT_TRUE(Ragdoll().Ragdolled());
    Step();
    EXPECT_LT(Distance(Body("Hips")->transform()->position(), lying), 0.1f);
    EXPECT_TRUE(listener->heard.empty());

    // With the bone's own damage raised, the same Hit call as above now kills, so the second
    // refusal is tested on a dead enemy.
    Bone("Hips")->_hitDamage = 10;
    Bone("Hips")->Hit(kZero, false, 1, HitAction::Hard);
    ASSERT_FALSE(enemy->IsAlive());
    // The condition is never true, so StepUntil runs to its frame limit. After that wait, lying
    // down can no longer be the reason for the refusal.
    StepUntil([&] { return false; }, static_cast<int>(4.0 / kStep));  // long after any stand-up
    EXPECT_FALSE(enemy->TryConnectToHook(MakeHook(Vector3(0, 2, 0))));
}

class CaughtScale : public EnemyFight, public ::testing::WithParamInterface<float> {};

TEST_P(CaughtScale, ACaughtEnemyGoesToItsStartScaleOverTheDividerAtTheDivideSpeed) {
    enemy->_scaleDivider = GetParam();
    const Vector3 start = enemy->transform()->localScale();
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(Vector3(0, 1.3f, 0))));
    // The divider works both ways: 2.0 halves the start scale, while 0.6 enlarges it to about 1.67
    // times.
    const Vector3 target = start / GetParam();
    Vector3 last = enemy->transform()->localScale();
    for (int i = 0; i < 100; ++i) {
        Step();
        const Vector3 now = enemy->transform()->localScale();
        // If each axis could move by 2 * kStep on its own, an even change would have a length of
        // about 3.46 * kStep and fail here.
        EXPECT_LE(Distance(now, last), 2.0f * kStep + 1e-5f);  // the change's length, not per axis
        last = now;
    }
    EXPECT_TRUE(Equal(enemy->transform()->localScale(), target));
}

INSTANTIATE_TEST_SUITE_P(Dividers, CaughtScale, ::testing::Values(0.6f, 2.0f));

class ThrowArguments : public EnemyFight, public ::testing::WithParamInterface<std::tuple<float, float>> {};

TEST_P(ThrowArguments, AThrowPushesEveryBoneByTenTimesTheLiftedDirectionPerKilogramWhateverForceAndBias) {
    const auto [force, throYBias] = GetParam();
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(Vector3(0, 1.3f, 0))));
    Step(10);
    // The ragdoll is switched on before the first snapshot, and no frame runs between the two
    // snapshots, so their difference is the push alone, without gravity.
    Ragdoll().ActivateRagdoll();
    const std::vector<Vector3> before = Velocities(Ragdoll());
    // The throw lifts the direction by 0.45 and multiplies by 10: (0.3, 0.2 + 0.45, -0.9) becomes
    // (3, 6.5, -9), the change expected of each bone below.
    const Vector3 d(0.3f, 0.2f, -0.9f);
    enemy->ShootDiraction(d, force, throYBias);
    const std::vector<Vector3> after = Velocities(Ragdoll());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT(Distance(after[i] - before[i], Vector3(3.0f, 6.5f, -9.0f)), 1e-3f) << i;
    EXPECT_FALSE(enemy->IsConnected());
    EXPECT_TRUE(enemy->IsThrowd());
    EXPECT_EQ(enemy->transform()->parent(), nullptr);
}

// Both pairs must give the same push, which shows that neither force nor bias enters the result.
INSTANTIATE_TEST_SUITE_P(ForceAndBias, ThrowArguments,
                         ::testing::Values(std::make_tuple(1.0f, 0.0f), std::make_tuple(5.0f, 3.0f)));

class DropAtTimeScale : public EnemyFight, public ::testing::WithParamInterface<float> {};

TEST_P(DropAtTimeScale, ADroppedEnemyPopsUpAndDiesASecondOfRealTimeLater) {
    enemy->_hitable = false;  // only the throw's delay may kill it
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(Vector3(0, 1.3f, 0))));
    Step(10);
    Time::timeScale(GetParam());
    Ragdoll().ActivateRagdoll();
    const std::vector<Vector3> before = Velocities(Ragdoll());
    enemy->Drop(true);
    const std::vector<Vector3> after = Velocities(Ragdoll());
    // The same lift as in a throw but with no direction: 0.45 * 10 = 4.5 straight up.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_LT(Distance(after[i] - before[i], Vector3(0, 4.5f, 0)), 1e-3f);
    // The delay is bracketed: still alive after 0.96 s of frames, dead three frames later.
    Step(static_cast<int>(0.96 / kStep));
    EXPECT_TRUE(enemy->IsAlive());
    Step(3);
    EXPECT_FALSE(enemy->IsAlive());
    // The last word is the enemy's state when the event was heard, so it already counts as dead by
    // then.
    EXPECT_EQ(listener->heard.back(), "enemy die dead");
}

// At time scale 0 game time stands still, so a delay counted in game time would never run out and
// the test would fail.
INSTANTIATE_TEST_SUITE_P(TimeScales, DropAtTimeScale, ::testing::Values(1.0f, 0.25f, 0.0f));

TEST_F(EnemyFight, AThrownEnemyGoesBackToItsSizeInFlight) {
    const Vector3 start = enemy->transform()->localScale();
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(Vector3(0, 1.3f, 0))));
    Step(15);
    // Without this check the final comparison would also pass for an enemy whose size had never
    // changed.
    ASSERT_FALSE(Equal(enemy->transform()->localScale(), start));
    enemy->ShootDiraction(Vector3(0, 0.5f, -1), 1, 0);
    Step(100);
    EXPECT_TRUE(Equal(enemy->transform()->localScale(), start));
}

TEST_F(EnemyFight, TellsTheHookAndTheHandHowItIsHeld) {
    EXPECT_EQ(enemy->GetShootAction(kForward), WeaponShootAction::Throw);
    EXPECT_EQ(enemy->GetConnectAction(), InHandAction::HandConnectAnimation);
    EXPECT_EQ(enemy->GetHookConnectAction(), HookConnectAction::WaitConnect);
    EXPECT_EQ(enemy->GetObject(), Ref<Component>(enemy));
    enemy->ConnectToHand(nullptr);
    EXPECT_TRUE(enemy->_animator->GetBool("Connected"));

    // Errors are counted from here, so the check is on the one error that ShootPoint adds. The
    // call must otherwise change nothing: no ragdoll and no throw.
    const int errors = Log::Errors();
    enemy->ShootPoint(kForward);
    EXPECT_EQ(Log::Errors(), errors + 1);
    EXPECT_FALSE(Ragdoll().Ragdolled());
    EXPECT_FALSE(enemy->IsThrowd());
}

// --- what a thrown body's bones do ---------------------------------------------------------

class ThrownBody : public EnemyFight, public ::testing::WithParamInterface<bool> {};

TEST_P(ThrownBody, AThrownEnemyDiesOnItsFirstContactOnlyWhenHittable) {
    const bool hitable = GetParam();
    enemy->_hitable = hitable;
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(Vector3(0, 2.0f, 0))));
    Step(10);
    // With the lift of 0.45 the push is (0, -0.5, -5), slightly downwards, so the body soon meets
    // the ground.
    enemy->ShootDiraction(Vector3(0, -0.5f, -0.5f), 1, 0);
    // StepUntil returns the number of frames it ran, which times kStep is the time of death. That
    // time tells the two causes apart: contact before 0.6 s, or the delay at about 1 s.
    const int frames = StepUntil([&] { return !enemy->IsAlive(); }, 100);
    if (hitable)
        EXPECT_LT(frames * kStep, 0.6);  // the ground
    else
        EXPECT_NEAR(frames * kStep, 1.0, 0.05);  // the throw's delay
}

INSTANTIATE_TEST_SUITE_P(Hitable, ThrownBody, ::testing::Bool());

TEST_F(EnemyFight, AKnockedDownEnemyLyingOnTheGroundIsNotHurtByIt) {
    enemy->_hitable = true;
    Bone("Hips")->Hit(Vector3(0, 1, 2), false, 1, HitAction::Hard);
    Step(static_cast<int>(0.8 / kStep));
    EXPECT_TRUE(Ragdoll().Ragdolled());
    // The health left by the blow itself. Ground contact that counted as a hit during the 0.8 s
    // would have lowered it further.
    EXPECT_EQ(enemy->_health, 4);
    EXPECT_TRUE(enemy->IsAlive());
}

class TwoEnemies : public EnemyFight {
protected:
    // The extra text starts with a comma because it is added to the fixture's list of objects. The
    // second enemy stands 1.6 units along -z, turned half round, in the path of the throw below.
    std::string Scene(const std::string&) override {
        return EnemyFight::Scene(R"(, {"prefab": "prefabs/Enemy", "name": "Other",
                                       "transform": {"position": [0, 0, -1.6], "rotation": [0, 180, 0]}})");
    }
    Enemy* Other() { return tw.Find("Other")->GetComponent<Enemy>(); }
};

TEST_F(TwoEnemies, AThrownEnemyKnocksDownAHittableEnemyItFliesThrough) {
    Other()->_hitable = true;
    enemy->_hitable = false;  // flies on through the first contact
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook(Vector3(0, 1.0f, 0))));
    Step(5);
    enemy->ShootDiraction(Vector3(0, 0, -1), 1, 0);
    const int frames = StepUntil([&] { return !Other()->IsAlive(); }, 50);
    // Reaching the limit of 50 would mean that the other enemy was never killed.
    EXPECT_LT(frames, 50);
    EXPECT_TRUE(Other()->RagdollController()->Ragdolled());
}

TEST_F(TwoEnemies, ADeadBodyStrikesStandingEnemiesForOneSecondAfterItsDeath) {
    Other()->_hitable = true;
    Other()->_health = 1000;  // counts the blows
    Ragdoll().ActivateRagdoll();
    enemy->Kill();
    RagdolledBone* hand = Bone("Hips/Spine/Chest/LeftUpperArm/LeftForeArm");
    Collider* struck = Other()->transform()->Find("Armature/Hips/Spine")->GetComponent<Collider>();
    // Touching as the physics step would report it: a simple blow of 50 for each step of contact.
    Step(static_cast<int>(0.9 / kStep));
    // The contact is reported by hand, so exactly one step of it counts: 1000 - 50 = 950. The same
    // call 1.1 s after the death must take nothing.
    hand->OnTriggerStay(struck);
    EXPECT_EQ(Other()->_health, 950);
    Step(static_cast<int>(0.2 / kStep));
    hand->OnTriggerStay(struck);
    EXPECT_EQ(Other()->_health, 950);
}

}  // namespace
}  // namespace enemy_test
