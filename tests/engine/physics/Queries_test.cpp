/*
 * Places a few colliders, sends rays and overlap spheres at them, and checks which colliders come
 * back and at what distance. Each expected distance follows from the scene's own sizes, so
 * changing a position or size means working the number out again. Some tests query straight after
 * creating or editing a collider, while others step the world first because a body has to move or
 * a transform's new scale has to reach its collider. The parameterized suite probes just inside
 * and just outside one shared edge distance.
 */
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

using QueriesTest = PhysicsScene;

TEST_F(QueriesTest, ARayHitsATriggerAndSkipsAMaskedLayer) {
    GameObject* bone = Object("Bone", {0, 0, 5}, 6);
    BoxCollider* boneBox = Box(bone, {1, 1, 1}, true);
    GameObject* wall = Object("Wall", {0, 0, 10});
    BoxCollider* wallBox = Box(wall, {1, 1, 1});
    RaycastHit hit;
    // The direction has length 2, yet the distance is expected in world units: the near face is at
    // 5 - 0.5 = 4.5, not 2.25 direction lengths.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, hit)) << "colliders made this frame are found";
    EXPECT_EQ(hit.collider, boneBox);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_TRUE(Equal(hit.point, Vector3(0, 0, 4.5f)) || Distance(hit.point, Vector3(0, 0, 4.5f)) < 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_EQ(hit.gameObject(), bone);

    // Clears only bit 6, the bone's layer, so the ray passes through the bone to the wall's face
    // at 10 - 0.5 = 9.5.
    LayerMask notBones{~(1u << 6)};
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, Physics::Infinity, notBones));
    EXPECT_EQ(hit.collider, wallBox);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // The mask admits both objects here; the bone is skipped only because it is a trigger.
    ASSERT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wallBox);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 9, notBones)) << "the wall is beyond the distance";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, LayerMask::Nothing()));

    // The results are expected nearest first, with the trigger included by default.
    std::vector<RaycastHit> all = Physics::RaycastAll(Ray({0, 0, -1}, {0, 0, 1}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider, boneBox);
    EXPECT_EQ(all[1].collider, wallBox);
}

TEST_F(QueriesTest, ARayFindsWhereABodyIsAfterTheStep) {
    GameObject* ball = Object("Ball", {0, 5, 3});
    Sphere(ball, 0.5f);
    // No gravity, so the fall is exactly 10 x 0.5 = 5 units, from y = 5 onto the ray's line. The
    // ball's near side is then at z = 3 - 0.5 = 2.5.
    Body(ball, 1, false, false)->velocity({0, -10, 0});
    Steps(25);  // 0.5 s at 10 units/s
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 0.01f);
    ball->GetComponent<SphereCollider>()->enabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)) << "a disabled collider is gone at once";
}

TEST_F(QueriesTest, ChangedSizesAndTriggerFlagsTakeEffect) {
    GameObject* go = Object("Crate", {0, 0, 5});
    BoxCollider* box = Box(go, {1, 1, 1}, true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The box's centre moves to z = 4 and its half size becomes 1.5, so the near face is at 2.5.
    // No step runs before the next ray.
    box->size({3, 3, 3});
    box->center({0, 0, -1});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_FALSE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    box->isTrigger(false);
    EXPECT_TRUE(
        Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
    go->transform()->localScale({1.5f, 1.5f, 1.5f});
    Steps(1);  // a moved or scaled static collider follows at the next step
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 5 - 1.5f - 2.25f, 1e-3f) << "centre and size both scale";
}

struct OverlapCase {
    const char* shape;
    float queryRadius;
    bool found;
};
// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// output.
void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.shape << " r=" << c.queryRadius; }

class Overlaps : public PhysicsScene, public ::testing::WithParamInterface<OverlapCase> {};

// Each shape's nearest surface point to the origin is 1.5 units away along x.
TEST_P(Overlaps, AnOverlapSphereFindsAColliderWhoseEdgeIsInsideAndMissesOneJustOutside) {
    const OverlapCase& c = GetParam();
    GameObject* go = Object("Target", {2, 0, 0}, 9);
    // Held as a std::string so that the comparisons below look at the text, not at pointers.
    std::string shape = c.shape;
    if (shape == "sphere") {
        Sphere(go, 0.5f);
    } else if (shape == "box") {
        // Without the turn the 4-unit side would span x from 0 to 4 and reach the origin, so the
        // 1.49 case would wrongly find it.
        go->transform()->rotation(Euler(0, 90, 0));
        Box(go, {4, 3, 1});  // turned so that its 1-unit side faces the origin
    } else if (shape == "capsule") {
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->radius(0.25f);
        cap->height(2);
        cap->direction(0);
        cap->center({0.5f, 0, 0});  // spans x from 1.5 to 3.5
    } else {
        // The largest axis gives 1 x 0.5, an edge at x = 1.5. Using the y scale instead would put
        // it at 1.75, and the 1.51 query would miss.
        go->transform()->localScale({0.5f, 0.25f, 0.5f});
        Sphere(go, 1);  // scales with the largest axis: 0.5 units of radius
    }
    // Kinematic, so gravity doesn't pull the target off its place during the step.
    Body(go, 1, true);
    Steps(1);
    std::vector<Collider*> found = Physics::OverlapSphere({0, 0, 0}, c.queryRadius);
    EXPECT_EQ(found.size(), c.found ? 1u : 0u);
    if (c.found) {
        EXPECT_EQ(found[0]->gameObject(), go);
        EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, c.queryRadius, LayerMask{~(1u << 9)}).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, Overlaps,
                         ::testing::Values(OverlapCase{"sphere", 1.49f, false}, OverlapCase{"sphere", 1.51f, true},
                                           OverlapCase{"box", 1.49f, false}, OverlapCase{"box", 1.51f, true},
                                           OverlapCase{"capsule", 1.49f, false}, OverlapCase{"capsule", 1.51f, true},
                                           OverlapCase{"scaled", 1.49f, false}, OverlapCase{"scaled", 1.51f, true}),
                         [](const auto& info) {
                             // Test names must be unique within the suite: each shape has one
                             // found and one missed case, giving names such as "boxEdgeInside".
                             return std::string(info.param.shape) + (info.param.found ? "EdgeInside" : "JustOutside");
                         });

TEST_F(QueriesTest, AnOverlapSphereFindsSolidsAndTriggersOnce) {
    Box(Object("Crate", {0, 0, 0}), {1, 1, 1});
    GameObject* zone = Object("Zone", {0.5f, 0, 0});
    Box(zone, {1, 1, 1}, true);
    // The crate spans x from -0.5 to 0.5 and the zone from 0 to 1, so a 0.1 sphere at the origin
    // touches both, and each must be listed once.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f).size(), 2u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.1f, LayerMask::Everything(), QueryTriggerInteraction::Ignore).size(),
              1u);
}

}  // namespace
}  // namespace physics_test
