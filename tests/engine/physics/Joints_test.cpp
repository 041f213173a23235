#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

class JointsTest : public PhysicsScene {
protected:
    static constexpr int kLinks = 4;
    static constexpr float kLimit = 30;  // degrees of swing allowed at every joint

    GameObject* figure = nullptr;
    std::vector<Rigidbody*> links;
    std::vector<CharacterJoint*> joints;

    /// A kinematic hook with a horizontal chain of capsules along +x below it in the hierarchy,
    /// each joined at its own origin (its near end, as a bone's pivot) to the far end of the one
    /// before.
    void BuildChain() {
        figure = Object("Figure", {0, 5, 0});
        GameObject* hook = GameObject::Create("Hook");
        hook->transform()->SetParent(figure->transform(), false);
        Sphere(hook, 0.1f, true);
        Rigidbody* previous = Body(hook, 1, true);
        Transform* parent = hook->transform();
        for (int i = 0; i < kLinks; ++i) {
            GameObject* link = GameObject::Create("Link" + std::to_string(i));
            link->transform()->SetParent(parent, false);
            link->transform()->localPosition({i == 0 ? 0.0f : 1.0f, 0, 0});
            auto* capsule = link->AddComponent<CapsuleCollider>();
            capsule->direction(0);
            capsule->radius(0.1f);
            capsule->height(1);
            capsule->center({0.5f, 0, 0});
            Rigidbody* rb = Body(link);
            auto* joint = link->AddComponent<CharacterJoint>();
            joint->connectedBody(previous);
            joint->SetLimits(-10, 10, kLimit, kLimit);
            links.push_back(rb);
            joints.push_back(joint);
            previous = rb;
            parent = link->transform();
        }
    }

    /// A chain of capsules hanging straight down from a kinematic hook, each heavier than the one
    /// above it: the top joints carry the most, the case a solver's passes converge on slowest.
    void BuildHangingChain(int count, float length) {
        GameObject* hook = Object("Hook", {0, 10, 0});
        Sphere(hook, 0.1f, true);
        Rigidbody* previous = Body(hook, 1, true);
        Transform* parent = hook->transform();
        for (int i = 0; i < count; ++i) {
            GameObject* link = GameObject::Create("Link" + std::to_string(i));
            link->transform()->SetParent(parent, false);
            link->transform()->localPosition({0, i == 0 ? 0.0f : -length, 0});
            auto* capsule = link->AddComponent<CapsuleCollider>();
            capsule->direction(1);
            capsule->radius(0.05f);
            capsule->height(length);
            capsule->center({0, -length / 2, 0});
            Rigidbody* rb = Body(link, 1.0f + static_cast<float>(i));
            auto* joint = link->AddComponent<CharacterJoint>();
            joint->connectedBody(previous);
            joint->SetLimits(-20, 20, 40, 40);
            joints.push_back(joint);
            previous = rb;
            parent = link->transform();
        }
    }

    /// Largest distance between a joint's anchor and its connected anchor, in world units.
    float WorstGap() const {
        float worst = 0;
        for (CharacterJoint* j : joints) {
            Vector3 mine = j->transform()->TransformPoint(j->anchor());
            Vector3 theirs = j->connectedBody()->transform()->TransformPoint(j->connectedAnchor());
            worst = std::max(worst, Distance(mine, theirs));
        }
        return worst;
    }
};

TEST_F(JointsTest, AChainOfJointedCapsulesHangsAndSwingsWithinItsLimits) {
    BuildChain();
    float worstSwing = 0;
    int samples = 0, beyond = 0;
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        for (CharacterJoint* j : joints) {
            worstSwing = std::max(worstSwing, j->SwingAngle());
            ++samples;
            if (j->SwingAngle() > kLimit + 3) ++beyond;
        }
        ASSERT_LT(WorstGap(), 0.1f) << "step " << i;
    }
    EXPECT_TRUE(Equal(joints[1]->connectedAnchor(), Vector3(1, 0, 0))) << "worked out from the built pose";
    // Bullet's limits are stiff springs: a whip of the chain bends a joint a few degrees past.
    EXPECT_LT(worstSwing, kLimit + 10);
    EXPECT_LT(beyond, samples / 10);
    EXPECT_GT(worstSwing, kLimit - 5) << "gravity pulls every joint to its limit";
    // Bent by at most 30 degrees at each of four joints, the tip hangs well below the hook.
    Vector3 tip = links.back()->transform()->TransformPoint({1, 0, 0});
    EXPECT_LT(tip.y, 5 - 2.0f);
    EXPECT_GT(tip.y, 5 - 4.0f);
}

// The solver's joints start each step from the impulses they ended the last one with, so that a
// long chain carries its weight with the passes a world runs (started from nothing every step,
// this chain stretches by about 4 cm at its top joints).
TEST_F(JointsTest, AHangingChainOfHeavierAndHeavierLinksHoldsItsLengthAtRest) {
    BuildHangingChain(12, 0.4f);
    Steps(100);  // two seconds: any swing from the first steps has died down
    float worst = 0;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        worst = std::max(worst, WorstGap());
    }
    EXPECT_LT(worst, 0.01f) << "a joint stretched by " << worst;
}

TEST_F(JointsTest, ReanchoringKeepsTheChainTogetherAfterAScaleChange) {
    BuildChain();
    std::vector<Vector3> recorded;
    for (CharacterJoint* j : joints) recorded.push_back(j->connectedAnchor());
    Steps(50);
    figure->transform()->localScale({0.6f, 0.6f, 0.6f});
    for (int i = 0; i < 100; ++i) {
        for (size_t k = 0; k < joints.size(); ++k) {
            joints[k]->connectedAnchor(recorded[k]);
            joints[k]->anchor({0, 0, 0});
        }
        Steps(1);
    }
    for (size_t k = 0; k < joints.size(); ++k) EXPECT_TRUE(Equal(joints[k]->connectedAnchor(), recorded[k]));
    EXPECT_LT(WorstGap(), 0.05f);
    // Every link's origin sits on its parent's far end, one local unit away: 0.6 at this scale.
    for (size_t k = 1; k < links.size(); ++k)
        EXPECT_NEAR(Distance(links[k]->transform()->position(), links[k - 1]->transform()->position()), 0.6f, 0.05f);
}

TEST_F(JointsTest, AChainScaledStepByStepStaysJoinedWithTheAnchorsItHas) {
    BuildChain();
    Steps(50);
    // As a caught enemy shrinks: the shapes are resized in place and the joints follow each step.
    for (int i = 1; i <= 20; ++i) {
        figure->transform()->localScale(Vector3(1 - 0.4f * static_cast<float>(i) / 20));
        Steps(1);
        EXPECT_LT(WorstGap(), 0.08f) << "step " << i;
    }
    Steps(50);
    EXPECT_LT(WorstGap(), 0.05f);
    for (size_t k = 1; k < links.size(); ++k)
        EXPECT_NEAR(Distance(links[k]->transform()->position(), links[k - 1]->transform()->position()), 0.6f, 0.05f);
}

TEST_F(JointsTest, AOneSidedTwistLimitTurnsOneWayOnly) {
    GameObject* post = Object("Post", {0, 2, 0});
    Sphere(post, 0.1f, true);
    Rigidbody* fixed = Body(post, 1, true);
    GameObject* knob = Object("Knob", {0, 2, 0});
    auto* capsule = knob->AddComponent<CapsuleCollider>();
    capsule->direction(0);
    capsule->radius(0.1f);
    capsule->height(0.6f);
    capsule->center({0.3f, 0, 0});
    Rigidbody* rb = Body(knob, 1, false, false);
    auto* joint = knob->AddComponent<CharacterJoint>();
    joint->connectedBody(fixed);
    joint->SetLimits(0, 60, 10, 10);
    struct Turn {
        float spin;      // radians per second about the twist axis
        float expected;  // degrees where the limit stops it
    };
    for (Turn turn : {Turn{4, 60}, Turn{-4, 0}}) {
        float most = turn.spin > 0 ? -1e9f : 1e9f;
        for (int i = 0; i < 40; ++i) {
            rb->angularVelocity(post->transform()->rotation() * Vector3(turn.spin, 0, 0));
            Steps(1);
            float twist = joint->TwistAngle();
            most = turn.spin > 0 ? std::max(most, twist) : std::min(most, twist);
        }
        EXPECT_NEAR(most, turn.expected, 6) << "spin " << turn.spin;
    }
}

}  // namespace
}  // namespace physics_test
