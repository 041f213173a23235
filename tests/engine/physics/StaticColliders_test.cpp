/*
 * Checks that a static collider follows its transform hierarchy. One parameterised test builds the
 * same rig for each case, confirms by a ray that the wall is in place, applies the case's move,
 * runs a step and looks for the box at the new place and not at the old one. It then moves the top
 * node once more, which catches a collider that is followed only the first time. The cases differ
 * in which node they touch, through which call, and whether steps run in between.
 */
#include <functional>

#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

// A static collider two levels down: Root > Mid > Wall, the wall's unit box at (0, 0, 10). Each
// case moves it some way other than writing to its own world pose; after the next step the box is
// where the hierarchy puts it, and no longer where it was.
struct Rig {
    GameObject* root;
    GameObject* mid;
    GameObject* wall;
    GameObject* other;  // at (5, 0, 0), a parent to move to
    BoxCollider* box;
};

using StepsFn = std::function<void(int)>;
// One way of moving the wall, with the outcome worked out by hand so that the test does not repeat
// the engine's own transform arithmetic.
struct MoveCase {
    const char* name;
    // Gets the stepping function as well, for cases that need the physics to take in one change
    // before the next is made. The test itself runs one step after it.
    std::function<void(Rig&, const StepsFn&)> move;
    Vector3 centre;  // where the box is after the move
    // Half the box's height in world units, which differs from 0.5 only where a scale is changed.
    float halfHeight;
};
// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case, where
// it would otherwise dump the object's bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class StaticColliders : public PhysicsScene, public ::testing::WithParamInterface<MoveCase> {};

/// The distance a ray straight down from 5 units above `at` travels to a collider; -1 when none.
float DropOnto(const Vector3& at, Collider*& hitCollider) {
    RaycastHit hit;
    // Cleared first, so a miss cannot leave the collider of an earlier ray behind.
    hitCollider = nullptr;
    // The ray is 10 long and so covers 5 units above and 5 below the point. A box of half height h
    // centred on the point is met at 5 - h.
    if (!Physics::Raycast(at + Vector3(0, 5, 0), {0, -1, 0}, hit, 10)) return -1;
    hitCollider = hit.collider;
    return hit.distance;
}

TEST_P(StaticColliders, FollowAMoveOfTheirHierarchyAtTheNextStep) {
    const MoveCase& c = GetParam();
    Rig rig;
    rig.root = Object("Root", {0, 0, 0});
    rig.mid = Object("Mid", {0, 0, 0});
    rig.mid->transform()->SetParent(rig.root->transform(), false);
    rig.wall = Object("Wall", {0, 0, 0});
    rig.wall->transform()->SetParent(rig.mid->transform(), false);
    rig.wall->transform()->localPosition({0, 0, 10});
    rig.other = Object("Other", {5, 0, 0});
    rig.box = Box(rig.wall, {1, 1, 1});
    Steps(1);
    Collider* hit = nullptr;
    // The wall has to be in the physics world before it is moved, or finding nothing at the old
    // place later would prove nothing. 5 - 0.5 = 4.5.
    ASSERT_NEAR(DropOnto({0, 0, 10}, hit), 4.5f, 1e-3f);

    // The lambda hands the fixture's Steps to a case, which is built outside the fixture and has
    // no access to it.
    c.move(rig, [this](int n) { Steps(n); });
    Steps(1);
    EXPECT_NEAR(DropOnto(c.centre, hit), 5 - c.halfHeight, 1e-3f);
    EXPECT_EQ(hit, rig.box);
    // A miss returns -1. The expected centres all lie at least 2 units from the old one, so a
    // moved box cannot be hit here by mistake.
    EXPECT_LT(DropOnto({0, 0, 10}, hit), 0) << "nothing is left where the wall was";

    // A move of its top node a step later is followed as well: nothing stays stale once the
    // first move was taken in.
    Transform* top = rig.wall->transform()->root();
    // The top node is looked up after the move because a case may have put the wall under Other.
    // Changing its own position shifts everything below by exactly 100 along z, whatever its
    // rotation or scale.
    top->localPosition(top->localPosition() + Vector3(0, 0, 100));
    Steps(1);
    EXPECT_NEAR(DropOnto(c.centre + Vector3(0, 0, 100), hit), 5 - c.halfHeight, 1e-3f) << "moved again from the top";
}

// The last argument names each test after its case, so the names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Physics, StaticColliders,
                         ::testing::Values(MoveCase{"RootLocalPosition",
                                                    [](Rig& r, const StepsFn&) {
                                                        // The wall hangs two levels below the node that
                                                        // moves: 10 - 4 = 6.
                                                        r.root->transform()->localPosition({0, 0, -4});
                                                    },
                                                    {0, 0, 6},
                                                    0.5f},
                                           MoveCase{"MidWorldPosition",
                                                    [](Rig& r, const StepsFn&) {
                                                        // Written as a world position on the middle node;
                                                        // its parent is at the origin, so the wall goes to 2
                                                        // + 10 = 12.
                                                        r.mid->transform()->position({0, 0, 2});
                                                    },
                                                    {0, 0, 12},
                                                    0.5f},
                                           MoveCase{"RootWorldRotation",
                                                    [](Rig& r, const StepsFn&) {
                                                        // The root stays in place and only turns, yet the
                                                        // wall swings from 10 along z to 10 along x.
                                                        r.root->transform()->rotation(Euler(0, 90, 0));
                                                    },
                                                    {10, 0, 0},
                                                    0.5f},
                                           MoveCase{"MidRotate",
                                                    [](Rig& r, const StepsFn&) {
                                                        // A relative turn the other way, which takes the
                                                        // wall to -10 along x.
                                                        r.mid->transform()->Rotate({0, -90, 0});
                                                    },
                                                    {-10, 0, 0},
                                                    0.5f},
                                           MoveCase{"MidLocalEulerAngles",
                                                    [](Rig& r, const StepsFn&) {
                                                        r.mid->transform()->localEulerAngles({0, 180, 0});
                                                    },
                                                    {0, 0, -10},
                                                    0.5f},
                                           MoveCase{"OwnLocalPosition",
                                                    [](Rig& r, const StepsFn&) {
                                                        r.wall->transform()->localPosition({0, 0, 4});
                                                    },
                                                    {0, 0, 4},
                                                    0.5f},
                                           MoveCase{"RootScale",
                                                    [](Rig& r, const StepsFn&) {
                                                        // The scale acts on the offset and on the box alike:
                                                        // the centre goes from 10 to 20 and the half height
                                                        // from 0.5 to 1, so the ray travels 4.
                                                        r.root->transform()->localScale({2, 2, 2});
                                                    },
                                                    {0, 0, 20},
                                                    1.0f},
                                           MoveCase{"SetParentKeepingLocalValues",
                                                    [](Rig& r, const StepsFn&) {
                                                        // Mid keeps its local zero and so lands on Other at
                                                        // x = 5, with the wall 10 along z from it. No
                                                        // position is written, only the parent changes.
                                                        r.mid->transform()->SetParent(r.other->transform(), false);
                                                    },
                                                    {5, 0, 10},
                                                    0.5f},
                                           // Under its new parent the wall still follows: the move to it was taken in,
                                           // then the new parent moves.
                                           MoveCase{"NewParentMovedAfterSetParent",
                                                    [](Rig& r, const StepsFn& steps) {
                                                        // Keeping the world pose leaves the wall where it
                                                        // was, so this call alone moves nothing.
                                                        r.mid->transform()->SetParent(r.other->transform(), true);
                                                        steps(1);
                                                        // Mid now stands at -5 relative to Other, so the
                                                        // wall stays at x = 0 and only z changes, to 13.
                                                        r.other->transform()->localPosition({5, 0, 3});
                                                    },
                                                    {0, 0, 13},
                                                    0.5f},
                                           // Disabled and enabled again, the collider is watched again once it is back.
                                           MoveCase{"RootMovedAfterTheColliderCameBack",
                                                    [](Rig& r, const StepsFn& steps) {
                                                        r.box->enabled(false);
                                                        // The step in between lets the collider really leave
                                                        // the physics world; without it, off and on could
                                                        // cancel out unseen.
                                                        steps(1);
                                                        r.box->enabled(true);
                                                        steps(1);
                                                        r.root->transform()->localPosition({0, 0, -4});
                                                    },
                                                    {0, 0, 6},
                                                    0.5f},
                                           // Moved while out of the world, it comes back where it is now.
                                           MoveCase{"MovedWhileDisabled",
                                                    [](Rig& r, const StepsFn& steps) {
                                                        r.box->enabled(false);
                                                        steps(1);
                                                        r.mid->transform()->localPosition({0, 0, 3});
                                                        steps(1);
                                                        // Nothing moves after this, so the pose has to be
                                                        // read afresh as the collider returns: 10 + 3 = 13.
                                                        r.box->enabled(true);
                                                    },
                                                    {0, 0, 13},
                                                    0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace physics_test
