// Blows on props: which break them, what is left, and the exploding barrel's single explosion.
#include <cmath>
#include <vector>

#include "tests/game/weapons/PropsFixture.h"

namespace props_test {
namespace {

class PropBlows : public Props {
protected:
    std::string Objects() override {
        return Place("Crate", "Crate", {0, 0, 0}) + Place("Vase", "Vase", {3, 0, 0}) +
               Place("Barrel", "Barrel", {-3, 0, 0}) + Place("ExplosiveBarrel", "Blast", {0, 0, 6}) +
               // A prop that lost its broken version: it can never break.
               Place("Crate", "Plain", {6, 0, 0});
    }
    void SetUp() override {
        Props::SetUp();
        Step(30);  // everything settles on the ground
    }
};

TEST_F(PropBlows, ABulletOnALyingPropLeavesItsBrokenVersionThereAndThePropIsGone) {
    for (const char* name : {"Crate", "Vase"}) {
        SCOPED_TRACE(name);
        HitObject* prop = Prop(name);
        GameObject* broken = prop->transform()->Find("Broken")->gameObject();
        const Vector3 at = prop->transform()->position();
        ASSERT_FALSE(broken->activeSelf());

        prop->Hit({0, 1, -10}, false, 1, HitAction::Hard);  // what a bullet deals

        EXPECT_TRUE(prop->IsDestroyed());
        EXPECT_TRUE(broken->activeSelf());
        EXPECT_EQ(broken->transform()->parent(), nullptr);
        EXPECT_LT(Distance(broken->transform()->position(), at), 1e-4f);
        Ref<GameObject> gone = prop->gameObject();
        Step();
        EXPECT_FALSE(gone);

        // The pieces fall apart and come to rest on the ground, near where the prop stood.
        std::vector<Rigidbody*> pieces = broken->GetComponentsInChildren<Rigidbody>();
        ASSERT_GE(pieces.size(), 5u);
        Step(150);
        for (Rigidbody* piece : pieces) {
            EXPECT_LT(Magnitude(piece->velocity()), 0.05f) << piece->gameObject()->name();
            EXPECT_GT(piece->position().y, -0.05f) << piece->gameObject()->name();
            EXPECT_LT(Distance(piece->position(), at), 1.5f) << piece->gameObject()->name();
        }
    }
}

TEST_F(PropBlows, OnlyAFreePropWithABrokenVersionBreaks) {
    // A blow while the prop hangs on the hook or lies in the hand does nothing; once let go the
    // prop breaks; a prop without its broken version never does.
    HitObject* held = Prop("Crate");
    Catch(held, {0, 2, -5});
    held->Hit(kZero, false, 1, HitAction::Hard);
    EXPECT_FALSE(held->IsDestroyed());
    held->Drop(true);
    held->Hit(kZero, false, 1, HitAction::Simple);
    EXPECT_TRUE(held->IsDestroyed());

    HitObject* plain = Prop("Plain");
    Destroy(plain->transform()->Find("Broken")->gameObject());
    Step();
    plain->Hit(kZero, false, 1, HitAction::Hard);
    Step();
    ASSERT_NE(Prop("Plain"), nullptr);
    EXPECT_FALSE(Prop("Plain")->IsDestroyed());
}

TEST_F(PropBlows, AnUnbreakableBarrelIsOnlyMarkedHitAndStrikesNoMore) {
    HitObject* barrel = Prop("Barrel");
    barrel->Hit(kZero, false, 1, HitAction::Hard);
    Step();
    ASSERT_NE(Prop("Barrel"), nullptr);
    EXPECT_TRUE(barrel->Hited());
    EXPECT_FALSE(barrel->IsDestroyed());
    // Caught while hit, it still goes on the hook: only its contacts have ended.
    EXPECT_TRUE(barrel->TryConnectToHook(MakeHook({-3, 2, -5})));
}

TEST_F(PropBlows, AnExplodingBarrelHitThreeTimesInItsFuseExplodesOnce) {
    // A loose ball beside the barrel, floating, tells how many explosions it met.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->position({1.5f, 0.5f, 6});
    ball->AddComponent<SphereCollider>()->radius(0.2f);
    auto* body = ball->AddComponent<Rigidbody>();
    body->useGravity(false);
    Step();

    auto* blast = Prop<HitExplosion>("Blast");
    GameObject* broken = blast->transform()->Find("Broken")->gameObject();
    Ref<GameObject> barrel = blast->gameObject();
    blast->Hit(kZero, false, 1, HitAction::Hard);
    EXPECT_TRUE(broken->activeSelf());  // the flash shows with the blow
    EXPECT_EQ(broken->transform()->parent(), nullptr);
    Step(2);
    ASSERT_TRUE(barrel);
    blast->Hit(kZero, false, 1, HitAction::Hard);
    Step(2);
    ASSERT_TRUE(barrel);  // 0.08 game s: the fuse still burns
    blast->Hit(kZero, false, 1, HitAction::Simple);
    EXPECT_EQ(Magnitude(body->velocity()), 0.0f);

    Step(2);
    EXPECT_FALSE(barrel);
    // One push of 2 x 500 as a force over one 0.02 s step, on a 1 kg ball, away from the
    // barrel's node (on the ground below its middle).
    StepUntil([&] { return Magnitude(body->velocity()) > 0; }, 3);
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.x, 20.0f * 1.5f / std::sqrt(2.5f), 0.05f);
    EXPECT_NEAR(v.y, 20.0f * 0.5f / std::sqrt(2.5f), 0.05f);
    Step(10);
    EXPECT_NEAR(Magnitude(body->velocity()), 20.0f, 0.05f);
}

}  // namespace
}  // namespace props_test
