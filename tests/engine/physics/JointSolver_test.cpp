// The solver's joints start each step from the impulses they ended the last one with, so that a
// long chain carries its weight with the passes a world runs (started from nothing every step,
// the chain below stretches by about 4 cm at its top joints).
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

class JointSolverTest : public PhysicsScene {
protected:
    static constexpr int kLinks = 12;
    static constexpr float kLength = 0.4f;

    std::vector<CharacterJoint*> joints;

    /// A chain of capsules hanging straight down from a kinematic hook, each heavier than the one
    /// above it: the top joints carry the most, the case a solver's passes converge on slowest.
    void BuildHangingChain() {
        GameObject* hook = Object("Hook", {0, 10, 0});
        Sphere(hook, 0.1f, true);
        Rigidbody* previous = Body(hook, 1, true);
        Transform* parent = hook->transform();
        for (int i = 0; i < kLinks; ++i) {
            GameObject* link = GameObject::Create("Link" + std::to_string(i));
            link->transform()->SetParent(parent, false);
            link->transform()->localPosition({0, i == 0 ? 0.0f : -kLength, 0});
            auto* capsule = link->AddComponent<CapsuleCollider>();
            capsule->direction(1);
            capsule->radius(0.05f);
            capsule->height(kLength);
            capsule->center({0, -kLength / 2, 0});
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

TEST_F(JointSolverTest, AHangingChainOfHeavierAndHeavierLinksHoldsItsLengthAtRest) {
    BuildHangingChain();
    Steps(100);  // two seconds: any swing from the first steps has died down
    float worst = 0;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        worst = std::max(worst, WorstGap());
    }
    EXPECT_LT(worst, 0.01f) << "a joint stretched by " << worst;
}

}  // namespace
}  // namespace physics_test
