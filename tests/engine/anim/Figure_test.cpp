#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr int kLivingBoneLayer = 6;

// The humanoid figure prefab on a ground box, standing or dropped as a ragdoll.
class FigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        tw.world().NewScene("figure");
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->position({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size({40, 1, 40});
        std::string error;
        auto* prefab = dynamic_cast<GameObject*>(Assets::Load("prefabs/Figure", std::type_index(typeid(GameObject)), error));
        ASSERT_TRUE(prefab) << error;
        figure = Instantiate(prefab, Vector3(0, 0, 0), kIdentity);
        ASSERT_TRUE(figure);
        bodies = figure->GetComponentsInChildren<Rigidbody>();
        hips = figure->transform()->Find("Armature/Hips");
        ASSERT_TRUE(hips);
    }

    // What the ragdoll switch does: no animator, the standing body's colliders off, bones free.
    void Ragdoll() {
        DestroyImmediate(figure->GetComponent<Animator>());
        for (Collider* c : figure->GetComponents<Collider>()) c->enabled(false);
        for (Rigidbody* rb : bodies) {
            rb->isKinematic(false);
            rb->useGravity(true);
            rb->GetComponent<Collider>()->isTrigger(false);
        }
    }

    testing_support::TestWorld tw;
    GameObject* figure = nullptr;
    Transform* hips = nullptr;
    std::vector<Rigidbody*> bodies;
};

TEST_F(FigureTest, HasTheBonesOfABodyWithHumanMassesJointsAndAttachments) {
    EXPECT_EQ(bodies.size(), 12u);  // hips, spine, chest, head, two each of upper arm, forearm, thigh, shin
    float mass = 0;
    for (Rigidbody* rb : bodies) {
        mass += rb->mass();
        EXPECT_EQ(rb->gameObject()->layer(), kLivingBoneLayer) << rb->name();
        bool isHips = rb->transform() == hips;
        EXPECT_EQ(rb->GetComponent<CharacterJoint>() == nullptr, isHips) << rb->name();
    }
    EXPECT_NEAR(mass, 60, 5);
    for (const char* node : {"Armature/Hips/Spine/Chest/LeftUpperArm/LeftForeArm/LeftHand",
                             "Armature/Hips/Spine/Chest/RightUpperArm/RightForeArm/RightHand",
                             "Armature/Hips/Spine/Chest/Head/Cap", "Armature/Hips/Spine/Chest/Head/Face"})
        EXPECT_TRUE(figure->transform()->Find(node)) << node;
    EXPECT_TRUE(figure->GetComponent<CharacterController>());
    EXPECT_TRUE(figure->GetComponent<Animator>()->runtimeAnimatorController());
}

TEST_F(FigureTest, AStandingFiguresBonesAreKinematicTriggersThatARayThroughTheChestHits) {
    tw.Step(3);
    for (Rigidbody* rb : bodies) {
        EXPECT_TRUE(rb->isKinematic()) << rb->name();
        EXPECT_TRUE(rb->GetComponent<Collider>()->isTrigger()) << rb->name();
    }
    Vector3 chest = figure->transform()->Find("Armature/Hips/Spine/Chest")->position() + Vector3(0, 0.12f, 0);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(chest - Vector3(0, 0, 5), kForward, hit, 10, LayerMask::Of(kLivingBoneLayer)));
    EXPECT_EQ(hit.gameObject()->name(), "Chest");
    EXPECT_NEAR(hit.point.z, -0.1f, 0.02f);  // the front of the chest box
}

class FigureDrop : public FigureTest, public ::testing::WithParamInterface<Vector3> {};

TEST_P(FigureDrop, DroppedAsARagdollItComesToRestWithin3SecondsFoldedLikeABody) {
    figure->transform()->position({0, 0.6f, 0});
    figure->transform()->rotation(Euler(0, 30, 0));
    tw.Step();
    Ragdoll();
    bodies.front()->AddForce(GetParam(), ForceMode::Impulse);  // a shove so it falls over
    tw.StepSeconds(2.5);
    std::vector<Vector3> before;
    for (Rigidbody* rb : bodies) before.push_back(rb->transform()->position());
    tw.StepSeconds(0.5);

    // At rest: over the last half second the body has stopped and no limb travels more than a
    // hand tipping over (the solver still trembles a limb now and then; that is not motion).
    for (size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody* rb = bodies[i];
        const std::string& bone = rb->name();
        bool torso = bone == "Hips" || bone == "Spine" || bone == "Chest";
        EXPECT_LT(Distance(rb->transform()->position(), before[i]), torso ? 0.02f : 0.1f) << bone << " still moves";
        EXPECT_LT(Distance(rb->transform()->position(), hips->position()), 1.5f) << bone;
        EXPECT_GT(rb->transform()->position().y, -0.05f) << bone << " sank into the ground";
    }
    EXPECT_LT(hips->position().y, 0.45f);  // lying, not standing
    for (CharacterJoint* joint : figure->GetComponentsInChildren<CharacterJoint>()) {
        Transform* bone = joint->transform();
        Vector3 here = bone->TransformPoint(joint->anchor());
        Vector3 there = joint->connectedBody()->transform()->TransformPoint(joint->connectedAnchor());
        EXPECT_LT(Distance(here, there), 0.03f) << bone->name() << " is pulled out of its joint";
        // Within its limits (a little give is the solver's): a body, not a chain.
        float swing = std::max(joint->swing1Limit(), joint->swing2Limit());
        EXPECT_LT(joint->SwingAngle(), swing + 12) << bone->name();
        EXPECT_GT(joint->TwistAngle(), joint->lowTwistLimit() - 12) << bone->name();
        EXPECT_LT(joint->TwistAngle(), joint->highTwistLimit() + 12) << bone->name();
    }
}

// Forwards, backwards, sideways, and let go without a shove: it must fold up by itself.
INSTANTIATE_TEST_SUITE_P(Shoves, FigureDrop,
                         ::testing::Values(Vector3(0, 0, 25), Vector3(0, 0, -25), Vector3(25, 0, 0), Vector3(0, 0, 0)));

TEST_F(FigureTest, TheAnimatorDrivesTheBonesAndLeavesThemToPhysicsWhenRemoved) {
    auto* animator = figure->GetComponent<Animator>();
    Transform* thigh = hips->Find("LeftThigh");
    animator->SetBool("Move", true);
    tw.StepSeconds(0.3);
    float widest = 0;  // over one stride the thigh swings well forward and back
    for (int i = 0; i < 48; ++i) {
        tw.Step();
        widest = std::max(widest, Angle(thigh->localRotation(), kIdentity));
    }
    EXPECT_GT(widest, 20);

    Ragdoll();
    tw.StepSeconds(0.5);
    Quaternion physical = thigh->localRotation();
    tw.Step();
    EXPECT_LT(Angle(thigh->localRotation(), physical), 10);  // moved by physics only, bit by bit

    // The ragdoll's stand-up adds a fresh animator with the same controller.
    for (Rigidbody* rb : bodies) {
        rb->isKinematic(true);
        rb->useGravity(false);
        rb->GetComponent<Collider>()->isTrigger(true);
    }
    auto* fresh = figure->AddComponent<Animator>();
    fresh->runtimeAnimatorController(Assets::Load<AnimatorController>("animators/Enemy"));
    fresh->SetBool("Move", true);
    tw.StepSeconds(0.3);
    EXPECT_EQ(fresh->GetCurrentStateName(0), "Walk");
    Quaternion a = thigh->localRotation();
    tw.StepSeconds(0.2);
    EXPECT_GT(Angle(thigh->localRotation(), a), 2);
    EXPECT_EQ(Log::Errors(), 0);
}

}  // namespace

namespace {

TEST(FiguresScene, ShowsEveryAnimationAndOneRagdoll) {
    testing_support::TestWorld tw;
    ASSERT_TRUE(tw.Load("Figures")) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    tw.StepSeconds(2.0);
    const std::pair<const char*, const char*> expected[] = {{"Idle0", "Idle0"}, {"Idle1", "Idle1"}, {"Walk", "Walk"},
                                                            {"Attack", "Attack"}, {"Caught", "Caught"},
                                                            {"Held", "Held"}, {"Charge", "Charge"}};
    for (auto& [figure, state] : expected) {
        GameObject* go = tw.Find(figure);
        ASSERT_TRUE(go) << figure;
        EXPECT_EQ(go->GetComponent<Animator>()->GetCurrentStateName(0), state) << figure;
    }
    GameObject* ragdoll = tw.Find("Ragdoll");
    ASSERT_TRUE(ragdoll);
    EXPECT_LT(ragdoll->transform()->Find("Armature/Hips")->position().y, 0.5f);
    EXPECT_EQ(Log::Errors(), 0);
}

}  // namespace
