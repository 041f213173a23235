// The fight control: which taps it takes (fights only, after a fight point's opening delay, one per
// 0.8 s of real time whatever the game speed), the opening strike of an attract-enemy fight, and
// what the shoot system makes of the tap ray (sky, a free or busy grapple, a strike, nothing).
#include "tests/game/player/FightFixture.h"

namespace fight_test {
namespace {

TEST_F(FightTest, TapsCountOnlyWhileAFightIsOpen) {
    Target* target = MakeTarget({0, 1.6f, 10});
    target->clickAnswer = ShootAction::HitHand;

    TapAt(target->transform()->position());  // before any fight
    FIghtHandlers::StartFight(point);
    world.StepSeconds(0.5, kStep);
    TapAt(target->transform()->position());  // within the fight point's first 0.7 game seconds
    EXPECT_EQ(target->clicks, 0);
    EXPECT_TRUE(tally->strikes.empty());

    world.StepSeconds(0.3, kStep);
    grapple->SetTutorial(true);
    TapAt(target->transform()->position());  // a tutorial owns the taps
    EXPECT_EQ(target->clicks, 0);
    grapple->SetTutorial(false);
    TapAt(target->transform()->position());
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(tally->strikes, std::vector<bool>{false});

    FIghtHandlers::EndFight(point);
    world.StepSeconds(1.0, kStep);
    TapAt(target->transform()->position());
    EXPECT_EQ(target->clicks, 1);
}

TEST_F(FightTest, ASecondTapHalfARealSecondLaterDoesNothingEvenInSlowMotion) {
    Target* target = MakeTarget({0, 1.6f, 10});
    target->clickAnswer = ShootAction::HitHand;
    OpenFight();
    Time::timeScale(0.2f);  // 0.5 real seconds are only 0.1 game seconds

    TapAt(target->transform()->position());
    world.StepSeconds(0.5, kStep);
    TapAt(target->transform()->position());
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(tally->strikes.size(), 1u);

    world.StepSeconds(0.35, kStep);  // past 0.8 real seconds since the first
    TapAt(target->transform()->position());
    EXPECT_EQ(target->clicks, 2);
    EXPECT_EQ(tally->strikes.size(), 2u);
}

TEST_F(FightTest, AFightOverBeforeItsOpeningDelayNeverOpens) {
    FIghtHandlers::StartFight(point);
    world.StepSeconds(0.2, kStep);
    FIghtHandlers::EndFight(point);
    world.StepSeconds(1.0, kStep);
    EXPECT_FALSE(fight->InFight());
}

TEST_F(FightTest, ADefeatEndsTheFightSoTapsNoLongerFireTheHook) {
    OpenFight();
    LevelHandlers::DefeatLevelEvent.Raise();
    world.Step(2, kStep);
    EXPECT_FALSE(fight->InFight());
    const int errors = Log::Errors();
    TapSky();
    EXPECT_EQ(tally->shots, 0);
    EXPECT_EQ(Log::Errors(), errors);

    FIghtHandlers::StartFight(point);  // a defeat during the opening delay
    LevelHandlers::DefeatLevelEvent.Raise();
    world.StepSeconds(1.0, kStep);
    EXPECT_FALSE(fight->InFight());
}

TEST_F(FightTest, ATapOnEmptySkyFiresTheHookWithoutAskingTheGrapplesBusyFlag) {
    Target* target = MakeTarget({0, 1.6f, 10});
    OpenFight();
    grapple->_isBusy = true;

    TapAt(target->transform()->position());  // an object that wants the hook: refused while busy
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(tally->shots, 0);

    world.StepSeconds(0.9, kStep);
    const Vector3 eye = Camera::main()->transform()->position();
    TapSky();
    ASSERT_EQ(tally->shots, 1);
    EXPECT_TRUE(hook->IsShooting());

    // Into the void: 20 units from the grapple along the tap ray, then home.
    const Vector3 g = grapple->transform()->position();
    const Vector3 expected = g + Normalize(kSkyPoint - eye) * 20.0f;
    float closest = 1e9f;
    for (int i = 0; i < 240 && !hook->IsReturning(); ++i) {
        world.Step(1, kStep);
        closest = std::min(closest, Distance(hook->transform()->position(), expected));
    }
    // The hook turns back within its arrival distance (1 unit) of the point; the tap ray starts at
    // the camera's near plane, not at the grapple, which moves the point a few cm more.
    EXPECT_LT(closest, 1.0f + 0.1f);
}

TEST_F(FightTest, AnObjectThatWantsTheHookIsShotAtWhenTheGrappleIsFreeAndCaught) {
    Target* target = MakeTarget({0, 1.6f, 8});
    OpenFight();
    TapAt(target->transform()->position());
    ASSERT_EQ(tally->shots, 1);
    EXPECT_TRUE(grapple->IsBusy());
    ASSERT_TRUE(StepUntil([&] { return target->transform()->parent() == hook->transform(); }));
    EXPECT_TRUE(hand->_waitConnect);
    EXPECT_TRUE(ModelAnimator()->GetTrigger("Grap") || ModelAnimator()->GetCurrentStateName(0) == "Grap");
}

TEST_F(FightTest, AnObjectAnsweringNoneTakesTheTapAndNothingHappens) {
    Target* target = MakeTarget({0, 1.6f, 10});
    target->clickAnswer = ShootAction::None;
    OpenFight();
    TapAt(target->transform()->position());
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(tally->shots, 0);
    EXPECT_TRUE(tally->strikes.empty());
}

TEST_F(FightTest, TheFirstTapOfAnAttractEnemyFightOnlyStrikesAndTheSecondShoots) {
    Target* target = MakeTarget({0, 1.6f, 10});
    FIghtHandlers::StartFight(attractPoint);
    EXPECT_TRUE(fight->InFight());  // no opening delay here

    TapAt(target->transform()->position());
    EXPECT_EQ(tally->strikes, std::vector<bool>{true});
    EXPECT_EQ(target->clicks, 0);
    EXPECT_EQ(tally->shots, 0);

    // The opening strike is not rate-limited: the very next tap already shoots.
    world.StepSeconds(0.1, kStep);
    TapAt(target->transform()->position());
    EXPECT_EQ(target->clicks, 1);
    EXPECT_EQ(tally->shots, 1);
    EXPECT_EQ(tally->strikes.size(), 1u);
}

TEST_F(FightTest, WhileTheHandHoldsSomethingATapUsesItInsteadOfShooting) {
    Target* held = MakeTarget({-0.2f, 1.26f, 0.75f}, "Held");
    held->connectAnswer = InHandAction::HideHand;
    held->shootAnswer = WeaponShootAction::throwWithoutAnimation;
    hand->Connect(held);
    ASSERT_TRUE(hand->IsConnected());
    OpenFight();

    TapSky();
    EXPECT_EQ(held->shootQuestions, 1);
    EXPECT_EQ(held->directions.size(), 1u);
    EXPECT_EQ(tally->shots, 0);
    EXPECT_FALSE(hand->IsConnected());
}

}  // namespace
}  // namespace fight_test
