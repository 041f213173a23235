/*
 * Walks a capsule controller through small scenes and checks where it ends up, what it reports and
 * what it is to rays, triggers and other bodies. A walking frame consists of a move across, a move
 * down and one physics step. Positions come from the controller's moves or from writes to the
 * transform, not from gravity, and the contact logs show which objects were told about a touch.
 */
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

class ControllerTest : public PhysicsScene {
protected:
    GameObject* walker = nullptr;
    CharacterController* cc = nullptr;
    ContactLog* log = nullptr;

    // The capsule is centred on its object, so the object's y is 1 while the capsule stands on the
    // ground at y = 0.
    void SetUp() override {
        Ground();
        walker = Object("Walker", {0, 1.0f, 0});
        cc = walker->AddComponent<CharacterController>();
        cc->radius(0.5f);
        cc->height(2);  // from y = 0 to 2 when standing on the ground
        log = Log(walker);
    }
    /// One frame of walking: the move across, then the pull down, as an enemy walks.
    void Walk(const Vector3& across, int frames) {
        // The move down comes last because isGrounded() follows the latest Move: after Walk it
        // tells whether the ground stopped the fall. The physics step after the moves gives
        // triggers a chance to report the new place.
        for (int i = 0; i < frames; ++i) {
            cc->Move(across);
            cc->Move(Vector3(0, -0.05f, 0));
            Steps(1);
        }
    }
};

TEST_F(ControllerTest, WalksUpToAWallAndSlidesAlongIt) {
    GameObject* wall = Object("Wall", {3, 1, 0});
    Box(wall, {1, 2, 20});  // its near face at x = 2.5
    Walk({0.1f, 0, 0.05f}, 60);
    Vector3 at = walker->transform()->position();
    // The face at 2.5 less the radius of 0.5 stops the centre at x = 2, while z gets its full 60 *
    // 0.05 = 3.
    EXPECT_NEAR(at.x, 2.0f, 0.05f) << "stops against the wall";
    EXPECT_NEAR(at.z, 3.0f, 0.1f) << "slides along it";
    EXPECT_NEAR(at.y, 1.0f, 0.05f);
    EXPECT_TRUE(cc->isGrounded());
    ASSERT_GT(log->Count("Hit", "Wall"), 0);
    EXPECT_EQ(log->Count("CollisionEnter"), 0) << "controllers get no collision callbacks";
    // Cleared so that the list holds the hits of the next single Move.
    log->hits.clear();
    cc->Move({0.1f, 0, 0});
    ASSERT_EQ(log->hits.size(), 2u) << "the wall across, the ground below";
    const ControllerColliderHit& hit = log->hits[0];
    EXPECT_EQ(hit.collider, wall->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.gameObject, wall);
    EXPECT_EQ(hit.controller, cc);
    EXPECT_EQ(log->hits[1].gameObject->name(), "Ground");
    EXPECT_TRUE(Equal(hit.moveDirection, Vector3(1, 0, 0)));
    EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    EXPECT_TRUE(cc->collisionFlags() & CharacterController::Sides);
}

TEST_F(ControllerTest, StaysOnTheGroundAndFallsOnlyThroughItsMoves) {
    Walk({0, 0, 0.1f}, 30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(walker->transform()->position().y, 1.0f, 0.03f);
    EXPECT_NEAR(walker->transform()->position().z, 3.0f, 1e-3f);
    // Writing the transform places the controller directly, without a Move, so it hangs in the air
    // until it is told to move down.
    walker->transform()->position({0, 3, 0});
    Steps(10);
    EXPECT_NEAR(walker->transform()->position().y, 3, 1e-4f) << "no gravity of its own";
    cc->Move({0, -0.5f, 0});
    EXPECT_FALSE(cc->isGrounded());
    // From y = 2.5 this would end at -2.5, but the ground stops the centre at 1.
    cc->Move({0, -5, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(walker->transform()->position().y, 1.0f, 0.03f);
}

TEST_F(ControllerTest, ClimbsAStepUpToStepOffsetButNotAHigherOne) {
    Box(Object("Kerb", {3, 0.1f, 0}), {2, 0.2f, 20});    // 0.2 high, below the 0.3 step offset
    Box(Object("Ledge", {-3, 0.3f, 0}), {2, 0.6f, 20});  // 0.6 high
    Walk({0.1f, 0, 0}, 40);
    // 40 frames of 0.1 lead to about x = 4. The kerb's top at 0.2 lifts the centre from 1 to 1.2.
    EXPECT_GT(walker->transform()->position().x, 3.5f);
    EXPECT_NEAR(walker->transform()->position().y, 1.2f, 0.05f);
    walker->transform()->position({0, 1, 0});
    Walk({-0.1f, 0, 0}, 40);
    // The ledge reaches from x = -4 to -2, so its face and the radius of 0.5 hold the centre at
    // -1.5.
    EXPECT_NEAR(walker->transform()->position().x, -1.5f, 0.05f);
    EXPECT_NEAR(walker->transform()->position().y, 1.0f, 0.05f);
}

TEST_F(ControllerTest, PassesThroughTriggersWhichReportIt) {
    GameObject* zone = Object("Zone", {2, 1, 0});
    Box(zone, {1, 2, 20}, true);
    ContactLog* zoneLog = Log(zone);
    Walk({0.1f, 0, 0}, 50);
    // The zone spans x = 1.5 to 2.5. With its radius of 0.5 the walker touches it from x = 1 to 3,
    // so it has left again before it arrives at 5.
    EXPECT_NEAR(walker->transform()->position().x, 5, 0.01f);
    EXPECT_EQ(log->Count("Hit", "Zone"), 0);
    EXPECT_EQ(zoneLog->Count("TriggerEnter", "Walker"), 1) << "a controller counts as a body for triggers";
    EXPECT_EQ(zoneLog->Count("TriggerExit", "Walker"), 1);
    EXPECT_EQ(log->Count("TriggerEnter", "Zone"), 1);
}

TEST_F(ControllerTest, IsAColliderForRaysAndBlocksBodiesOnlyWhileEnabled) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, cc);
    // The ray starts at x = -5 and meets the capsule's side at -0.5.
    EXPECT_NEAR(hit.distance, 4.5f, 0.005f);

    GameObject* ball = Object("Ball", {0, 4, 0});
    Sphere(ball, 0.25f);
    Body(ball);
    Steps(60);
    // The capsule's top at 2 plus the ball's radius of 0.25.
    EXPECT_NEAR(ball->transform()->position().y, 2.25f, 0.05f) << "rests on the capsule's top";

    cc->enabled(false);
    EXPECT_EQ(cc->Move({1, 0, 0}), CharacterController::None);
    EXPECT_TRUE(Equal(walker->transform()->position(), Vector3(0, 1, 0)));
    EXPECT_FALSE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit, 10));
    Steps(60);
    EXPECT_NEAR(ball->transform()->position().y, 0.25f, 0.05f) << "falls through to the ground";
}

TEST_F(ControllerTest, StartingInsideAColliderItIsPushedOut) {
    Box(Object("Crate", {0.9f, 1, 0}), {1, 1, 1});  // overlaps the capsule by 0.1
    // Even a tiny move along z resolves the overlap, which pushes the walker away from the crate
    // towards negative x.
    cc->Move({0, 0, 0.01f});
    EXPECT_LT(walker->transform()->position().x, -0.05f);
}

TEST_F(ControllerTest, WalksExactlyAsToldThroughTheCollidersOfItsOwnObjectAndChildren) {
    // As a figure: a solid body capsule beside the controller, a box and a sensor on children,
    // a kinematic bone below them, all on the controller's layer.
    walker->transform()->position({0, 1, 8});
    GameObject* figure = Object("Figure", {0, 0, 0}, 12);
    auto* walking = figure->AddComponent<CharacterController>();
    walking->center({0, 0.9f, 0});
    walking->radius(0.3f);
    walking->height(1.8f);
    auto* capsule = figure->AddComponent<CapsuleCollider>();
    capsule->center({0, 0.9f, 0});
    capsule->radius(0.28f);
    capsule->height(1.8f);
    GameObject* pack = Object("Pack", {0, 0, 0}, 12);
    pack->transform()->SetParent(figure->transform(), false);
    pack->transform()->localPosition({0, 1.2f, -0.2f});
    Box(pack, {0.4f, 0.5f, 0.3f});
    GameObject* sense = Object("Sense", {0, 0, 0}, 12);
    sense->transform()->SetParent(figure->transform(), false);
    Sphere(sense, 1, true);
    GameObject* bone = Object("Bone", {0, 0, 0}, 12);
    bone->transform()->SetParent(pack->transform(), false);
    Box(bone, {0.3f, 0.3f, 0.3f});
    Body(bone, 1, true);
    ContactLog* figureLog = Log(figure);
    ContactLog* senseLog = Log(sense);
    Steps(1);

    const float dt = static_cast<float>(kStep);
    for (int i = 0; i < 50; ++i) {
        // 3 units/s over 50 steps of 0.02 s make 3 units. A push from one of its own colliders
        // would show as a different x or z.
        walking->Move(Vector3(0, 0, 3) * dt);
        walking->Move(Vector3(0, -9.81f * dt * dt, 0));
        Steps(1);
    }
    Vector3 at = figure->transform()->position();
    EXPECT_NEAR(at.x, 0, 1e-4f) << "nothing pushed it aside";
    EXPECT_NEAR(at.z, 3, 1e-3f);
    EXPECT_NEAR(at.y, 0, 0.03f);
    EXPECT_TRUE(walking->isGrounded());
    // The totals agree only if each recorded hit was on the ground; a hit on the pack, the bone or
    // its own capsule would make the left side larger.
    EXPECT_EQ(static_cast<int>(figureLog->hits.size()), figureLog->Count("Hit", "Ground"))
        << "it touched nothing but the ground";
    EXPECT_EQ(senseLog->Count("TriggerEnter", "Figure"), 0) << "its own sensor does not hear it";
    EXPECT_EQ(figureLog->Count("TriggerEnter"), 0);

    // Still a wall for other walkers.
    walker->transform()->position({0, 1, 6});
    Walk({0, 0, -0.1f}, 40);
    // Unhindered, 40 frames of 0.1 would bring it from z = 6 to 2. The radii of 0.5 and 0.3 keep
    // the centres 0.8 apart, so it should stop near 3.8.
    EXPECT_GT(walker->transform()->position().z, 3.5f) << "the other walker stops at the figure";
}

}  // namespace
}  // namespace physics_test
