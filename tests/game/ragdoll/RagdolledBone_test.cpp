// The bones of a figure without an enemy (the player's body): what they pass on through their
// events, what they answer as hittable objects, and that their contacts reach nobody.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "engine/physics/PhysicsWorld.h"
#include "tests/game/ragdoll/RagdollFixture.h"

namespace ragdoll_test {
namespace {

using game::HitAction;
using game::IHit;
using game::ShootAction;

/// Hears all four events of one bone.
class BoneListener : public Component {
public:
    void Watch(RagdolledBone& bone) {
        bone.HitBone.Subscribe(this, &BoneListener::OnHit);
        bone.ConnectEvent.Subscribe(this, &BoneListener::OnConnect);
        bone.ThrowEvent.Subscribe(this, &BoneListener::OnThrow);
        bone.ClickEvent.Subscribe(this, &BoneListener::OnClick);
    }
    void OnHit(RagdolledBone* bone, Vector3 from, int damage, HitAction action) {
        ++hits;
        lastBone = bone;
        lastFrom = from;
        lastDamage = damage;
        lastAction = action;
    }
    void OnConnect(Transform* connector) { connectors.push_back(connector); }
    void OnThrow(Vector3 d) { throws.push_back(d); }
    // Writes the same lastBone as OnHit, so after both events it holds the bone of whichever came
    // later.
    void OnClick(Vector3 point, RagdolledBone* bone) {
        clicks.push_back(point);
        lastBone = bone;
    }

    int hits = 0;
    RagdolledBone* lastBone = nullptr;
    Vector3 lastFrom{0};
    int lastDamage = 0;
    HitAction lastAction = HitAction::Simple;
    std::vector<Transform*> connectors;
    std::vector<Vector3> throws;
    std::vector<Vector3> clicks;
};

/// A prop that counts the blows it takes.
class CountingProp : public Component, public IHit {
public:
    void Hit(Vector3, bool, int, HitAction) override { ++hits; }
    // The remaining overrides give fixed answers that complete IHit. A blow leaves its mark in the
    // hits counter alone, so the crate test can read it directly.
    void Throw(Vector3) override {}
    Transform* GetConnectTransform() override { return transform(); }
    Transform* GetTransform() override { return transform(); }
    Ref<Component> GetObject() override { return Ref<Component>(this); }
    void ConnectAssign() override {}
    ShootAction Click(Vector3) override { return ShootAction::ShootGrapple; }
    game::IInHandObject* GetInHandObject() override { return nullptr; }
    int hits = 0;
};

class Bones : public RagdollFigure {
protected:
    // The path is relative to the armature: "Hips/Spine" looks up "Armature/Hips/Spine". The
    // result is dereferenced unchecked, so the path must name an existing node that carries a
    // RagdolledBone.
    RagdolledBone& Bone(const std::string& path) {
        return *figure->transform()->Find("Armature/" + path)->GetComponent<RagdolledBone>();
    }
    // A new object per call gives each watched bone its own counters, so one test can listen to
    // many bones without mixing up their events.
    BoneListener& Listen(RagdolledBone& bone) {
        auto* l = GameObject::Create("BoneListener")->AddComponent<BoneListener>();
        l->Watch(bone);
        return *l;
    }
};

// The tuple holds, in order, the bone's multiplier, the damage of the blow and the action.
class BoneDamage : public Bones, public ::testing::WithParamInterface<std::tuple<int, int, HitAction>> {};

TEST_P(BoneDamage, AHitPassesTheDamageTimesTheBonesMultiplier) {
    const auto [multiplier, damage, action] = GetParam();
    RagdolledBone& head = Bone("Hips/Spine/Chest/Head");
    head._hitDamage = multiplier;
    BoneListener& heard = Listen(head);
    head.Hit(Vector3(1, 2, 3), false, damage, action);
    EXPECT_EQ(heard.hits, 1);
    EXPECT_EQ(heard.lastBone, &head);
    EXPECT_EQ(heard.lastFrom, Vector3(1, 2, 3));
    // The product is expected, not the raw damage: the case {5, 1} must report 5 and {2, 50} must
    // report 100.
    EXPECT_EQ(heard.lastDamage, multiplier * damage);
    EXPECT_EQ(heard.lastAction, action);
}

// A bullet on a plain bone, a bullet on a head worth 5 (an enemy's whole health), a body's strike.
INSTANTIATE_TEST_SUITE_P(Cases, BoneDamage,
                         ::testing::Values(std::tuple{1, 1, HitAction::Hard}, std::tuple{5, 1, HitAction::Simple},
                                           std::tuple{2, 50, HitAction::Simple}));

TEST_F(Bones, WithoutAnEnemyABoneAnswersNothingButStillRaisesItsEvents) {
    RagdolledBone& chestBone = Bone("Hips/Spine/Chest");
    BoneListener& heard = Listen(chestBone);
    EXPECT_EQ(chestBone.GetTransform(), nullptr);
    EXPECT_FALSE(chestBone.GetObject());
    EXPECT_EQ(chestBone.GetInHandObject(), nullptr);
    // Returns nothing to check; the call shows that it can be made on a bone that has no enemy.
    chestBone.ConnectAssign();
    EXPECT_EQ(chestBone.Enemy(), nullptr);

    EXPECT_EQ(chestBone.Click(Vector3(0, 1.3f, -0.1f)), ShootAction::None);
    ASSERT_EQ(heard.clicks.size(), 1u);
    EXPECT_EQ(heard.clicks[0], Vector3(0, 1.3f, -0.1f));
    // No blow has been struck here, so this value can have come from the click alone.
    EXPECT_EQ(heard.lastBone, &chestBone);

    chestBone.Throw(Vector3(0, 3, 4));
    ASSERT_EQ(heard.throws.size(), 1u);
    EXPECT_EQ(heard.throws[0], Vector3(0, 3, 4));
}

TEST_F(Bones, TheConnectNodeIsTheBoneForConnectWhenSetAndTheBoneItselfOtherwise) {
    RagdolledBone& forearm = Bone("Hips/Spine/Chest/LeftUpperArm/LeftForeArm");
    RagdolledBone& chestBone = Bone("Hips/Spine/Chest");
    EXPECT_EQ(forearm.GetConnectTransform(), forearm.transform());
    forearm._boneForConnect = &chestBone;
    EXPECT_EQ(forearm.GetConnectTransform(), chestBone.transform());
    EXPECT_EQ(forearm.BoneForConnect(), &chestBone);
}

// The same hook is offered twice, so the ragdoll switch is what differs between the two answers.
// The connector count staying at 1 shows that a refusal raises no event either.
TEST_F(Bones, TryConnectAcceptsAStandingFigureAndRefusesARagdoll) {
    RagdolledBone& spine = Bone("Hips/Spine");
    BoneListener& heard = Listen(spine);
    Transform* hook = GameObject::Create("Hook")->transform();
    EXPECT_TRUE(spine.TryConnect(hook));
    ASSERT_EQ(heard.connectors.size(), 1u);
    EXPECT_EQ(heard.connectors[0], hook);

    controller->ActivateRagdoll();
    EXPECT_FALSE(spine.TryConnect(hook));
    EXPECT_EQ(heard.connectors.size(), 1u);
}

TEST_F(Bones, AFallingBodyWithoutAnEnemyStrikesNothingItLandsOn) {
    GameObject* prop = GameObject::Create("Crate");
    // Neither the body layer (12) nor the bone layer (6), so the pair the fixture sets to ignore
    // does not keep the bones off the crate.
    prop->layer(8);
    // With a height of 0.3 the crate spans y 0 to 0.3, resting on the ground's top. In z it
    // reaches from -0.4 to 1.6, under a figure shoved along +z. Its top is the 0.3 that the hips
    // must stay above.
    prop->transform()->position({0, 0.15f, 0.6f});
    prop->AddComponent<BoxCollider>()->size({2, 0.3f, 2});
    auto* crate = prop->AddComponent<CountingProp>();
    std::vector<BoneListener*> heard;
    // Listening starts before the fall, so a blow reported at the first contact would be counted
    // as well.
    for (RagdolledBone* bone : bones) heard.push_back(&Listen(*bone));

    KnockDown(Vector3(0, 0, 20));
    EXPECT_GT(hips->transform()->position().y, 0.3f);  // it lies on the crate: they touched
    EXPECT_EQ(crate->hits, 0);
    for (BoneListener* l : heard) EXPECT_EQ(l->hits, 0);
}

TEST_F(Bones, DuringTheEaseBackABoneTurnsTowardsItsRestRotationByOneStepLengthAFrame) {
    controller->ActivateRagdoll();
    Step();
    for (const Ref<Rigidbody>& rb : controller->Bones()) rb->isKinematic(true);  // hold physics still
    RagdolledBone& forearm = Bone("Hips/Spine/Chest/LeftUpperArm/LeftForeArm");
    // Starts exactly 90 degrees from rest, so the angle left over can be compared with a plain
    // power of 0.98.
    forearm.transform()->localRotation(forearm._boneRotation * AngleAxis(90, kRight));

    // Raised directly instead of through a stand-up, so the ease-back runs without the
    // controller's other work. At 0.02 s a frame, 0.5 s is 25 frames.
    controller->OnAnimate.Raise(0.5f);
    EXPECT_TRUE(forearm._moveAnimate);
    Step(10);
    // A frame covers 0.02 of the angle that remains, not a fixed number of degrees, so 0.98 of it
    // is left: after 10 frames about 73.5 of the 90 degrees.
    EXPECT_NEAR(Angle(forearm.transform()->localRotation(), forearm._boneRotation), 90 * std::pow(0.98f, 10), 0.05f);
    Step(20);  // the ease-back time is over after 25 or 26 frames
    EXPECT_FALSE(forearm._moveAnimate);
    const float left = Angle(forearm.transform()->localRotation(), forearm._boneRotation);
    // The two bounds are the angles left after 26 and after 25 turns, about 53.2 and 54.3 degrees.
    // The bone therefore stops well short of its rest rotation.
    EXPECT_GE(left, 90 * std::pow(0.98f, 26) - 0.05f);
    EXPECT_LE(left, 90 * std::pow(0.98f, 25) + 0.05f);
    Step(5);
    // Five more frames would take off several degrees if the bone were still turning; the tiny
    // tolerance shows it has stopped.
    EXPECT_NEAR(Angle(forearm.transform()->localRotation(), forearm._boneRotation), left, 1e-3f);
}

}  // namespace
}  // namespace ragdoll_test
