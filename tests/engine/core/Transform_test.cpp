/*
 * Checks the transform hierarchy: how local values compose into world poses, how reparenting,
 * sibling order and path lookup behave, and how watched nodes are reported after a move. The tests
 * build small trees from root objects and compare poses with values worked out by hand. Reads and
 * writes are interleaved on purpose, because a world pose that has been read once must still
 * follow later changes to the nodes above it.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Compares each component with a tolerance, since turning by an angle leaves small rounding errors
// that an exact comparison would reject.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class TransformTest : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
    // The object starts without a parent, so the local values given here are also its world pose
    // until SetParent is called.
    Transform* Make(const std::string& name, Vector3 pos = {}, Quaternion rot = kIdentity, Vector3 scale = kOne) {
        Transform* t = GameObject::Create(name)->transform();
        t->localPosition(pos);
        t->localRotation(rot);
        t->localScale(scale);
        return t;
    }
};

TEST_F(TransformTest, WorldPoseComposesDownTheHierarchy) {
    Transform* p = Make("p", {1, 0, 0}, Euler(0, 90, 0), {2, 2, 2});
    Transform* c = Make("c");
    c->SetParent(p, false);
    c->localPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about y to (2, 0, 0) and
    // moved by the parent's (1, 0, 0), which gives (3, 0, 0).
    ExpectNear(c->position(), {3, 0, 0});
    ExpectNear(c->forward(), kRight);
    ExpectNear(c->lossyScale(), {2, 2, 2});
    ExpectNear(p->InverseTransformPoint(c->position()), {0, 0, 1});
    // Writing the world position goes back through the parent: the target is the parent's own
    // place, so the local position becomes zero.
    c->position({1, 0, 0});
    ExpectNear(c->localPosition(), {0, 0, 0});
}

TEST_F(TransformTest, AWorldPositionReadOnceFollowsEveryChangeAboveIt) {
    Transform* g = Make("g");
    Transform* p = Make("p", {0, 1, 0});
    Transform* c = Make("c", {0, 0, 1});
    p->SetParent(g, false);
    c->SetParent(p, false);
    ExpectNear(c->position(), {0, 1, 1});
    g->localPosition({5, 0, 0});  // the grandparent moves
    ExpectNear(c->position(), {5, 1, 1});
    p->localRotation(Euler(0, 90, 0));  // the parent turns
    ExpectNear(c->position(), {6, 1, 0});
    g->localScale({2, 2, 2});  // the grandparent grows
    // The scale of 2 acts on the offset from the grandparent at (5, 0, 0): (1, 1, 0) becomes (2,
    // 2, 0), which gives (7, 2, 0).
    ExpectNear(c->position(), {7, 2, 0});
    c->SetParent(nullptr, false);  // no parent, local values kept
    ExpectNear(c->position(), {0, 0, 1});
    c->localPosition({0, 3, 0});
    ExpectNear(c->position(), {0, 3, 0});
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    Transform* p = Make("p", {0, 5, 0}, Euler(0, 45, 0));
    Transform* a = Make("a", {1, 2, 3});
    Transform* b = Make("b", {1, 2, 3});
    // Without the second argument the world pose is kept, so the local values of a change to make
    // up for the parent's offset and turn.
    a->SetParent(p);
    b->SetParent(p, false);
    ExpectNear(a->position(), {1, 2, 3});
    ExpectNear(b->localPosition(), {1, 2, 3});
    EXPECT_TRUE(Equal(a->rotation(), kIdentity));
}

TEST_F(TransformTest, SiblingIndexAndFind) {
    Transform* p = Make("p");
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* leaf = Make("leaf");
    a->SetParent(p);
    b->SetParent(p);
    leaf->SetParent(b);
    EXPECT_EQ(b->GetSiblingIndex(), 1);
    b->SetSiblingIndex(0);
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    // Find takes a path below p, without p's own name, while Path starts at the root and includes
    // it.
    EXPECT_EQ(p->Find("b/leaf"), leaf);
    EXPECT_EQ(p->Find("nothing"), nullptr);
    EXPECT_EQ(leaf->Path(), "p/b/leaf");
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    Transform* t = Make("t", {1, 1, 1});
    t->LookAt(Vector3(1, 1, 5));
    ExpectNear(t->forward(), kForward);
    t->LookAt(Vector3(4, 1, 1));
    ExpectNear(t->forward(), kRight);
}

TEST_F(TransformTest, ACycleIsRefused) {
    Transform* p = Make("p");
    Transform* c = Make("c");
    c->SetParent(p);
    // The refused call leaves p without a parent and logs one error.
    p->SetParent(c);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_EQ(Log::Errors("descendant"), 1);
}

TEST_F(TransformTest, AWatchedNodeIsListedOnceForEveryWriteToItOrAboveItAndForgottenWhenGone) {
    Transform* root = Make("root");
    Transform* mid = Make("mid");
    Transform* leaf = Make("leaf");
    Transform* aside = Make("aside");
    mid->SetParent(root);
    leaf->SetParent(mid);
    std::vector<Transform*> moved;
    // Empties the list before the watch begins, so that the later results come from the writes
    // below.
    Transform::TakeMoved(moved);
    leaf->Watch();

    aside->localPosition({1, 0, 0});
    leaf->SetParent(mid);  // already its parent: nothing happens
    Transform::TakeMoved(moved);
    EXPECT_TRUE(moved.empty()) << "writes elsewhere do not list it";

    // Writes to the grandparent, the parent and the node itself before one TakeMoved still give a
    // single entry.
    root->localRotation(Euler(0, 90, 0));
    mid->localScale({2, 2, 2});
    leaf->position({3, 0, 0});
    Transform::TakeMoved(moved);
    EXPECT_EQ(moved, std::vector<Transform*>{leaf});
    // The vector still holds leaf from the call before, so this also shows that TakeMoved replaces
    // its content instead of adding to it.
    Transform::TakeMoved(moved);
    EXPECT_TRUE(moved.empty()) << "taken once";

    // Moved under another node, the counts go along: the new parent's moves list it, the old
    // one's no longer do.
    leaf->SetParent(aside);
    Transform::TakeMoved(moved);
    EXPECT_EQ(moved, std::vector<Transform*>{leaf});
    root->localPosition({0, 1, 0});
    Transform::TakeMoved(moved);
    EXPECT_TRUE(moved.empty());
    aside->Rotate({0, 10, 0});
    Transform::TakeMoved(moved);
    EXPECT_EQ(moved, std::vector<Transform*>{leaf});

    // Watched twice, unwatched once: still watched.
    leaf->Watch();
    leaf->Unwatch();
    aside->localPosition({2, 0, 0});
    Transform::TakeMoved(moved);
    EXPECT_EQ(moved, std::vector<Transform*>{leaf});

    // A listed node that is destroyed leaves the list.
    aside->localPosition({3, 0, 0});
    DestroyImmediate(leaf->gameObject());
    Transform::TakeMoved(moved);
    EXPECT_TRUE(moved.empty());
}

}  // namespace
