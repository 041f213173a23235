// The enemy: its wiring to its bones, the approach and the attack, taps and bone hits, death and
// standing up.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/game/enemies/EnemyFixture.h"

namespace enemy_test {
namespace {

// These tests drive one enemy through its whole fight in fixed frames of 0.02 s. They set its
// fields or strike its bones, step the world, then read back its health, its animator, its
// ragdoll, the spawned effects and the order in which deaths were heard. The enemy, its player and
// the listener come from the fixture, and the tests of an attack in progress first bring the enemy
// to it with WalkUpAndAttack. Most waits stop just before and just after a deadline, so a changed
// delay in the enemy fails here.
TEST_F(EnemyFight, WiresEveryBoneToItselfAtTheEndOfItsFirstFrame) {
    // The prefab's bones weigh the figure's masses; the enemy keeps a fifth of each.
    const std::vector<RagdolledBone*> bones = Bones();
    ASSERT_EQ(bones.size(), 12u);
    for (RagdolledBone* bone : bones) {
        EXPECT_EQ(bone->Enemy(), enemy) << bone->gameObject()->name();
        EXPECT_EQ(bone->GetTransform(), enemy->transform());
        EXPECT_EQ(bone->GetObject(), Ref<Component>(enemy));
        EXPECT_EQ(bone->GetInHandObject(), static_cast<game::IInHandObject*>(enemy));
    }
    // The standing body's collider, not the walker (which is a collider too).
    EXPECT_TRUE(dynamic_cast<CapsuleCollider*>(enemy->_bodyCollider.get()));
    EXPECT_TRUE(enemy->_characterController);
    EXPECT_TRUE(enemy->_jointCorrector);
    EXPECT_EQ(enemy->_player, player);
    EXPECT_NEAR(Body("Hips")->mass(), 11.0f / 5, 1e-5);
    EXPECT_NEAR(Body("Hips/Spine/Chest/Head")->mass(), 5.0f / 5, 1e-5);
    const int idle = enemy->_animator->GetInteger("IdleNum");
    EXPECT_TRUE(idle == 0 || idle == 1);
    EXPECT_EQ(Bone("Hips")->Click(kZero), ShootAction::ShootGrapple);  // a waiting enemy is hooked
}

TEST_F(EnemyFight, IdleIsChosenAtRandomBetweenTheTwo) {
    int ones = 0;
    for (int seed = 0; seed < 16; ++seed) {
        // Seeding before each copy makes its draw repeatable. The copy picks its idle during its
        // first frame, hence the step before reading. As the value is 0 or 1, the sum counts the
        // ones, and a total of 0 or 16 would mean that the choice never varies.
        Random::InitState(seed);
        GameObject* copy = Instantiate(enemy->gameObject());
        Step();
        ones += copy->GetComponent<Enemy>()->_animator->GetInteger("IdleNum");
    }
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, 16);
}

TEST_F(EnemyFight, WalksStraightAtThePlayerAndKillsItAnAnimationLater) {
    enemy->Activate();
    EXPECT_TRUE(enemy->_animator->GetBool("Move"));
    // 30 frames are 0.6 s, about 1.8 units at 3 units/s, so the bound of 1 unit leaves room for a
    // slow start.
    Step(30);
    EXPECT_LT(enemy->transform()->position().z, -1.0f);  // on its way
    EXPECT_NEAR(enemy->transform()->position().x, 0.0f, 1e-3);
    const int frames = StepUntil([&] { return enemy->_IsAttacking; });
    // 12 units off, it stops 5.5 short: 6.5 units at 3 units/s.
    EXPECT_NEAR((30 + frames) * kStep, 6.5 / 3, 0.1);
    EXPECT_NEAR(enemy->transform()->position().z, -6.5f, 0.1f);
    const Vector3 stoodAt = enemy->transform()->position();

    // The kill is due one second into the attack. The first wait ends at about 0.9 s with the
    // player alive. The second adds 7 frames, since 7.5 is cut to a whole number, and ends at
    // about 1.04 s with the player dead.
    Step(static_cast<int>(0.9 / kStep));
    EXPECT_TRUE(player->Alive());
    EXPECT_TRUE(enemy->_IsAttacking);
    EXPECT_EQ(enemy->_animator->GetCurrentStateName(0), "Attack");
    Step(static_cast<int>(0.15 / kStep));
    EXPECT_FALSE(player->Alive());
    EXPECT_FALSE(enemy->_IsAttacking);
    EXPECT_FALSE(enemy->_animator->GetBool("Move"));
    EXPECT_TRUE(Equal(enemy->transform()->position(), stoodAt));
}

TEST_F(EnemyFight, ADeadPlayerIsNotAttacked) {
    // Only the flag is cleared, so the player keeps its place and the enemy still has somebody to
    // walk up to.
    player->_alive = false;
    enemy->Activate();
    // On arrival the enemy marks itself as attacking even though no attack follows, and this is
    // what ends the wait.
    StepUntil([&] { return enemy->_IsAttacking; });
    EXPECT_FALSE(enemy->_animator->GetBool("Move"));
    const Vector3 stoppedAt = enemy->transform()->position();
    // 60 frames are 1.2 s, longer than the one second a real attack takes. Both animator layers
    // are watched because the attack plays on layer 0 after the first approach and on layer 1
    // after the enemy has stood up.
    for (int i = 0; i < 60; ++i) {
        Step();
        EXPECT_NE(enemy->_animator->GetCurrentStateName(0), "Attack");
        EXPECT_NE(enemy->_animator->GetCurrentStateName(1), "Attack");
    }
    EXPECT_TRUE(Equal(enemy->transform()->position(), stoppedAt));
    EXPECT_TRUE(enemy->_IsAttacking);  // it stays marked as attacking
}

TEST_F(EnemyFight, ASurvivedBoneHitDuringTheAttackCancelsTheKillAndTheEnemyAttacksAgainWhereItStandsUp) {
    WalkUpAndAttack();
    Step(static_cast<int>(0.5 / kStep));
    // The hit comes halfway through the one-second attack and costs one of five health points, so
    // the enemy falls but survives.
    Bone("Hips/Spine/Chest")->Hit(player->transform()->position(), false, 1, HitAction::Hard);
    EXPECT_TRUE(Ragdoll().Ragdolled());
    EXPECT_EQ(enemy->_health, 4);
    EXPECT_FALSE(enemy->_bodyCollider->enabled());

    // The kill would have come 0.5 s later; the enemy lies 1 s and then takes its time to rise.
    Step(static_cast<int>(1.0 / kStep));
    EXPECT_TRUE(player->Alive());
    EXPECT_TRUE(Ragdoll().Ragdolled());
    EXPECT_EQ(enemy->GetClickAction(), ShootAction::HitHand);  // still answers as an attacker
    const int rising = StepUntil([&] { return !Ragdoll().Ragdolled(); });
    // 600 frames are 12 s. An enemy that has not risen by then ends the test here, since the
    // checks below need it standing.
    ASSERT_LT(rising, 600);
    EXPECT_TRUE(enemy->_bodyCollider->enabled());
    const Vector3 stoodUpAt = enemy->transform()->position();
    Vector3 toPlayer = player->transform()->position() - stoodUpAt;
    // With the height dropped, the angle measures only the heading and not a difference in height
    // between the two.
    toPlayer.y = 0;
    EXPECT_LT(Angle(enemy->transform()->forward(), toPlayer), 5.0f);  // risen facing the player

    // About where it attacked before: at most a few steps to close in again, then one animation.
    const int toAttack = StepUntil([&] { return enemy->_animator->GetCurrentStateName(1) == "Attack"; });
    EXPECT_LT(toAttack * kStep, 0.4);
    EXPECT_LT(Distance(enemy->transform()->position(), stoodUpAt), 1.0f);
    const int toKill = StepUntil([&] { return !player->Alive(); });
    EXPECT_NEAR(toKill * kStep, 1.0, 0.1);
}

TEST_F(EnemyFight, TapsOnBonesAskTheEnemyBeforeItReacts) {
    struct Case {
        bool attacking, attractWhenAttacking;
        ShootAction expected;
    };
    // Only an attacker that is not set to be attracted answers with the hand; the other three
    // combinations give the grapple. The flags are written directly, so no approach is needed and
    // no frame passes between the cases.
    const Case cases[] = {{false, false, ShootAction::ShootGrapple},
                          {false, true, ShootAction::ShootGrapple},
                          {true, false, ShootAction::HitHand},
                          {true, true, ShootAction::ShootGrapple}};
    for (const Case& c : cases) {
        enemy->_IsAttacking = c.attacking;
        enemy->_attractWhenAttacking = c.attractWhenAttacking;
        EXPECT_EQ(Bone("Hips/Spine/Chest/Head")->Click(kZero), c.expected)
            << "attacking " << c.attacking << ", attract " << c.attractWhenAttacking;
    }
}

class HandBlow : public EnemyFight, public ::testing::WithParamInterface<bool> {};

// The parameter is the value of _killOnConnect. The blow shows its effect either way, but only
// with the flag set does it kill, and so save the player.
TEST_P(HandBlow, ATapOnTheAttackerStrikesItOnlyWhenItIsKilledOnConnect) {
    const bool killOnConnect = GetParam();
    enemy->_killOnConnect = killOnConnect;
    WalkUpAndAttack();
    Step(10);
    // The point is kept from before the tap because the animation goes on moving the bone while
    // the swing is under way.
    const Vector3 hitPoint = Bone("Hips/Spine/Chest")->transform()->position();
    EXPECT_EQ(Bone("Hips/Spine/Chest")->Click(hitPoint), ShootAction::HitHand);
    // About 9 frames bring the clock to 0.18 s after the tap, and 2 more to 0.22 s, on either side
    // of the landing at 0.2 s.
    Step(static_cast<int>(0.18 / kStep));
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(enemy->IsAlive());
    Step(static_cast<int>(0.04 / kStep));
    // The swing lands 0.2 s after the tap, with its effect where the tap met the bone.
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_TRUE(Equal(Effects()[0]->transform()->position(), hitPoint));
    EXPECT_EQ(enemy->IsAlive(), !killOnConnect);
    EXPECT_EQ(Ragdoll().Ragdolled(), killOnConnect);

    // This reaches about 1.4 s into the attack, past the kill at 1 s. The player lives only if the
    // blow killed the enemy first.
    Step(static_cast<int>(1.0 / kStep));
    EXPECT_EQ(player->Alive(), killOnConnect);
}

INSTANTIATE_TEST_SUITE_P(KillOnConnect, HandBlow, ::testing::Bool());

TEST_F(EnemyFight, TheFirstBlowThatLandsKillsAndItsDeathStopsThePendingOnes) {
    enemy->_killOnConnect = true;
    WalkUpAndAttack();
    RagdolledBone* chest = Bone("Hips/Spine/Chest");
    // The two taps would land 0.2 s and 0.3 s after the first one. The wait below covers both, so
    // a single effect shows that the death at the first landing dropped the second blow.
    chest->Click(chest->transform()->position());
    Step(5);  // 0.1 s
    chest->Click(chest->transform()->position());
    Step(static_cast<int>(0.5 / kStep));
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(Effects().size(), 1u);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"channel die alive", "enemy die dead"}));
}

TEST_F(EnemyFight, ATapOnAWalkingEnemyStartsNoBlow) {
    enemy->_killOnConnect = true;
    enemy->Activate();
    Step(10);
    Bone("Hips")->Click(kZero);
    // 0.6 s is three times the delay of a blow, so one started by this tap would have landed by
    // now.
    Step(30);
    EXPECT_TRUE(Effects().empty());
    EXPECT_TRUE(enemy->IsAlive());
    EXPECT_FALSE(Ragdoll().Ragdolled());
}

TEST_F(EnemyFight, TwoBoneHitsATenthApartBothCostHealthButOnlyTheFirstPushesAndShows) {
    Rigidbody* head = Body("Hips/Spine/Chest/Head");
    Rigidbody* hand = Body("Hips/Spine/Chest/LeftUpperArm/LeftForeArm");
    // The blow comes from 3 units along +z, so the push on the head points along -z.
    const Vector3 from = head->transform()->position() + Vector3(0, 0, 3);

    Bone("Hips/Spine/Chest/Head")->Hit(from, false, 1, HitAction::Hard);
    const Vector3 pushed = head->velocity();
    Step(5);
    // The falling body changes speed in every frame, so the hand is measured right before its hit,
    // with no step in between.
    const Vector3 handBefore = hand->velocity();
    Bone("Hips/Spine/Chest/LeftUpperArm/LeftForeArm")->Hit(from, false, 1, HitAction::Hard);
    EXPECT_TRUE(Equal(hand->velocity(), handBefore));
    // The second hit comes 0.1 s after the first. It still costs its point, leaving 2 of 5, though
    // it gives neither push nor effect.
    EXPECT_EQ(enemy->_health, 5 - 2 - 1);  // the head counts double
    EXPECT_EQ(Effects().size(), 1u);
    EXPECT_TRUE(Equal(Effects()[0]->transform()->position(), from));
    // The first push: 2.5 along the line from the blow to the bone, on a fifth of 5 kg.
    EXPECT_LT(pushed.z, -2.0f);

    // The interval runs from the first push: 5 + 6 frames are 0.22 s. The hit in between did not
    // restart it, or only 0.12 s would have passed and this push would be held back too.
    Step(6);  // past the 0.2 s between pushes
    Bone("Hips/Spine/Chest/LeftUpperArm/LeftForeArm")->Hit(from, false, 1, HitAction::Hard);
    EXPECT_FALSE(Equal(hand->velocity(), handBefore));
    EXPECT_EQ(Effects().size(), 2u);
}

TEST_F(EnemyFight, TheHitPushesTheBoneByTheHitForceAwayFromTheBlow) {
    Rigidbody* head = Body("Hips/Spine/Chest/Head");
    const Vector3 from = head->transform()->position() + Vector3(3, 0, 0);
    // Turning the ragdoll on beforehand leaves the hit as the only change between the two
    // readings. No frame is stepped, so gravity adds nothing.
    Ragdoll().ActivateRagdoll();
    const Vector3 before = head->velocity();
    Bone("Hips/Spine/Chest/Head")->Hit(from, false, 1, HitAction::Hard);
    // The force acts as an impulse: 2.5 on a head of 1 kg adds 2.5 units/s. The blow comes from
    // +x, so the change is along -x, and its distance of 3 units does not scale it.
    const Vector3 expected = before + Vector3(-2.5f / head->mass(), 0, 0);
    EXPECT_LT(Distance(head->velocity(), expected), 1e-3f);
}

class HitKinds : public EnemyFight, public ::testing::WithParamInterface<std::tuple<bool, HitAction>> {};

TEST_P(HitKinds, ASimpleHitReachesOnlyAHittableEnemyAndAHardHitAlways) {
    const auto [hitable, action] = GetParam();
    enemy->_hitable = hitable;
    Bone("Hips")->Hit(Vector3(0, 1, 3), false, 2, action);
    // Of the four combinations only a simple hit on an enemy that is not hittable is ignored. It
    // must leave health, ragdoll, collider and effects untouched. The others take 2 points, from 5
    // to 3, and swap the standing collider for the ragdoll.
    const bool reached = hitable || action == HitAction::Hard;
    EXPECT_EQ(enemy->_health, reached ? 3 : 5);
    EXPECT_EQ(Ragdoll().Ragdolled(), reached);
    EXPECT_EQ(enemy->_bodyCollider->enabled(), !reached);
    EXPECT_EQ(Effects().size(), reached ? 1u : 0u);
    EXPECT_TRUE(enemy->IsAlive());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HitKinds,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(HitAction::Simple, HitAction::Hard)));

TEST_F(EnemyFight, AHitOfTheWholeHealthKillsAtOnceAndTheBodyStrikesForOneMoreSecond) {
    // The bone's damage multiplies the hit: 5 times 1 takes the health exactly to 0, which already
    // counts as death.
    Bone("Hips/Spine/Chest/Head")->_hitDamage = 5;
    Bone("Hips/Spine/Chest/Head")->Hit(Vector3(0, 1, 3), false, 1, HitAction::Hard);
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(enemy->_health, 0);
    EXPECT_TRUE(Ragdoll().Ragdolled());
    // The collider is gone only once a frame has passed, and the reference to it then tests as
    // empty.
    Step();
    EXPECT_FALSE(enemy->_bodyCollider);  // destroyed with the death

    // With the step above this is about 0.92 s after the death, and the next wait reaches about
    // 1.06 s. The bones are on layer 6 while the body can strike and move to layer 9 when that
    // second ends.
    Step(static_cast<int>(0.9 / kStep));
    EXPECT_TRUE(enemy->IsActivatedHit());
    for (const Ref<Rigidbody>& bone : Ragdoll().Bones()) EXPECT_EQ(bone->gameObject()->layer(), 6);
    Step(static_cast<int>(0.15 / kStep));
    EXPECT_FALSE(enemy->IsActivatedHit());
    for (const Ref<Rigidbody>& bone : Ragdoll().Bones()) EXPECT_EQ(bone->gameObject()->layer(), 9);

    Step(static_cast<int>(3.0 / kStep));
    EXPECT_TRUE(Ragdoll().Ragdolled());  // a dead enemy never stands up
}

TEST_F(EnemyFight, KillTwiceRaisesEachDeathOnceTheChannelFirstWhileStillAlive) {
    Ragdoll().ActivateRagdoll();
    // The second call must find the enemy dead and raise nothing. The entries heard also fix the
    // order: the channel is raised while the enemy still counts as alive, its own event once it is
    // dead.
    enemy->Kill();
    enemy->Kill();
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"channel die alive", "enemy die dead"}));
}

TEST_F(EnemyFight, AnEnemyKilledByAPushAndHitAgainIsPushedButStaysDead) {
    // The third argument kills whatever the health, which stays at 5. No bone is named, so none
    // gets an extra push.
    enemy->Hit(enemy->transform()->position() + Vector3(0, 0, 2), 6, true, nullptr);
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_TRUE(Ragdoll().Ragdolled());
    Step(15);  // 0.3 s: within the second in which the body still strikes

    Rigidbody* chest = Body("Hips/Spine/Chest");
    const Vector3 before = chest->velocity();
    Bone("Hips/Spine/Chest")->Hit(chest->transform()->position() + Vector3(0, 0, 2), false, 1, HitAction::Hard);
    EXPECT_FALSE(Equal(chest->velocity(), before));
    // The one point lost belongs to the later bone hit. A dead enemy still pays health and is
    // still pushed, but raises no second death.
    EXPECT_EQ(enemy->_health, 4);
    // A survivor lies for one second before it rises, so 4 s would show a dead enemy wrongly
    // starting to stand up.
    Step(static_cast<int>(4.0 / kStep));
    EXPECT_FALSE(enemy->IsAlive());
    EXPECT_TRUE(Ragdoll().Ragdolled());
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"channel die alive", "enemy die dead"}));
}

TEST_F(EnemyFight, ABlowPushesEveryBoneAwayFromItAndTheStruckBoneTwice) {
    // The blow is level with the enemy's position, so one direction, straight along -z, holds for
    // every bone wherever it sits on the body.
    const Vector3 from = enemy->transform()->position() + Vector3(0, 0, 4);
    Ragdoll().ActivateRagdoll();
    std::vector<Vector3> before;
    for (const Ref<Rigidbody>& body : Ragdoll().Bones()) before.push_back(body->velocity());
    RagdolledBone* head = Bone("Hips/Spine/Chest/Head");
    enemy->Hit(from, 3, true, head);
    for (size_t i = 0; i < before.size(); ++i) {
        Rigidbody* body = Ragdoll().Bones()[i].get();
        // The struck bone gets the common push and one more. With a force of 3, the head of 1 kg
        // gains 6 units/s, while the hips of 2.2 kg gain about 1.4.
        const float times = body == head->GetComponent<Rigidbody>() ? 2.0f : 1.0f;
        const Vector3 expected = before[i] + Vector3(0, 0, -3.0f * times / body->mass());
        EXPECT_LT(Distance(body->velocity(), expected), 1e-3f) << body->gameObject()->name();
    }
    EXPECT_FALSE(enemy->IsAlive());
}

TEST_F(EnemyFight, TheHandsBlowWithoutKillOnConnectChangesNothing) {
    enemy->_killOnConnect = false;
    // The third argument is false and the flag is off, so nothing asks for a death, and the force
    // of 4 must not bring the enemy down either.
    enemy->Hit(kZero, 4, false, Bone("Hips"));
    EXPECT_TRUE(enemy->IsAlive());
    EXPECT_FALSE(Ragdoll().Ragdolled());
}

}  // namespace
}  // namespace enemy_test
