// The explosion: who dies, what is pushed, and what is left alone.
#include <string>

#include "tests/game/weapons/PropsFixture.h"

namespace props_test {
namespace {

// The blast is at (0, 0.9, 0), the height of the enemies' middles, radius 2. An enemy's walking
// capsule has radius 0.28: at 2.2 units it reaches 1.92 from the centre, at 2.4 it stays 2.12 away.
const Vector3 kCentre{0, 0.9f, 0};

class Explosion : public Props {
protected:
    std::string Objects() override { return PlaceEnemy("Near", {2.2f, 0, 0}) + PlaceEnemy("Far", {-2.4f, 0, 0}); }
    void SetUp() override {
        Props::SetUp();
        Step(5);
        near = FindEnemy("Near");
        far = FindEnemy("Far");
        ASSERT_TRUE(near && far);
    }
    /// A floating ball at `at`, on `layer`, dynamic or kinematic.
    Rigidbody* Ball(Vector3 at, int layer, bool kinematic) {
        GameObject* go = GameObject::Create("Ball");
        go->layer(layer);
        go->transform()->position(at);
        go->AddComponent<SphereCollider>()->radius(0.2f);
        auto* body = go->AddComponent<Rigidbody>();
        body->useGravity(false);
        body->isKinematic(kinematic);
        return body;
    }
    Enemy* near = nullptr;
    Enemy* far = nullptr;
};

TEST_F(Explosion, KillsTheEnemyReachingIntoTheSphereAndLeavesTheOneOutside) {
    game::Explose::Create(kCentre, 2, 2, true);
    EXPECT_FALSE(near->IsAlive());
    EXPECT_TRUE(near->RagdollController()->Ragdolled());
    EXPECT_TRUE(far->IsAlive());
    EXPECT_FALSE(far->RagdollController()->Ragdolled());
    // Thrown away from the centre.
    Step(10);
    EXPECT_GT(Bone(near, "Hips")->GetComponent<Rigidbody>()->velocity().x, 0.5f);
}

TEST_F(Explosion, SparesEnemiesWhenToldTo) {
    game::Explose::Create(kCentre, 2, 2, false);
    EXPECT_TRUE(near->IsAlive());
    EXPECT_FALSE(near->RagdollController()->Ragdolled());
}

TEST_F(Explosion, PushesOnlyLooseBodiesOffTheBoneLayer) {
    struct Case {
        const char* what;
        int layer;
        bool kinematic;
        float pushed;  // units/s after one step: 2 x 500 as a force for 0.02 s on 1 kg
    };
    const Case cases[] = {{"loose body", 0, false, 20},
                          {"dead bone's layer", 9, false, 20},
                          {"kinematic body", 0, true, 0},
                          {"living bone's layer", 6, false, 0}};
    Rigidbody* bodies[4];
    for (int i = 0; i < 4; ++i)
        bodies[i] = Ball(kCentre + Vector3{0, 0, 1.0f + 0.5f * i}, cases[i].layer, cases[i].kinematic);
    Step();
    game::Explose::Create(kCentre, 3, 2, true);
    Step();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NEAR(bodies[i]->velocity().z, cases[i].pushed, 0.05f);
        EXPECT_NEAR(bodies[i]->velocity().x, 0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace props_test
