// A rigid body made of several colliders: on its object and on children down to the next body.
#include <btBulletDynamicsCommon.h>

#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

// Builds the crate shared by two of the tests and gives them two views of a body: the shape Bullet
// holds for it, and what a ray from above finds. The first shows how the shape is stored, the
// second whether the colliders are where they should be. Changes to colliders reach both views at
// the next step, so the tests step once before they look.
class CompoundTest : public PhysicsScene {
protected:
    GameObject* crate = nullptr;
    GameObject* handle = nullptr;
    Rigidbody* rb = nullptr;

    /// A 1 x 1 x 1 box with a ball of radius 0.5 beside it on the same object, and a small box
    /// on a child further out, every bottom level: from x = -1.75 to 1.5, 1 high.
    void MakeCrate(const Vector3& at) {
        crate = Object("Crate", at);
        Box(crate, {1, 1, 1});
        Sphere(crate, 0.5f)->center({1, 0, 0});
        handle = Object("Handle", {0, 0, 0});
        handle->transform()->SetParent(crate->transform(), false);
        // The centre at -0.25 less half the height of 0.25 puts the bottom at -0.5, level with the
        // bottoms of the box and the ball, so the crate can rest on three colliders without
        // tipping.
        handle->transform()->localPosition({-1.5f, -0.25f, 0});
        Box(handle, {0.5f, 0.5f, 0.5f});
        rb = Body(crate);
    }
    /// The Bullet shape of the body, as the physics world built it.
    const btCollisionShape* ShapeOf(Rigidbody* body) {
        // Finds the body by way of the collider stored as the user pointer of each Bullet object.
        // Objects that are not rigid bodies are passed over by the upcast, and a collider belongs
        // to the wanted body when its attachedRigidbody() says so. Pass a real body, since null
        // would match a collider that has none. The shape returned still belongs to the physics
        // world.
        btDiscreteDynamicsWorld& bt = physics().bullet();
        for (int i = 0; i < bt.getNumCollisionObjects(); ++i) {
            btCollisionObject* o = bt.getCollisionObjectArray()[i];
            if (btRigidBody::upcast(o) && o->getUserPointer() &&
                static_cast<Collider*>(o->getUserPointer())->attachedRigidbody() == body)
                return o->getCollisionShape();
        }
        return nullptr;
    }
    // Null means either that the body was not found or that its shape is a plain one, so a test
    // that needs a compound checks for null first.
    const btCompoundShape* Compound(Rigidbody* body) {
        const btCollisionShape* s = ShapeOf(body);
        return s && s->isCompound() ? static_cast<const btCompoundShape*>(s) : nullptr;
    }
    /// The solid collider a ray straight down at (x, z) meets first, null for none.
    Collider* Below(float x, float z, float* top = nullptr) {
        // The ray runs from y = 10 to -10 and ignores triggers. The height is written to top only
        // on a hit, so the caller's value stays as it was on a miss.
        RaycastHit hit;
        if (!Physics::Raycast({x, 10, z}, {0, -1, 0}, hit, 20, LayerMask::Everything(), QueryTriggerInteraction::Ignore))
            return nullptr;
        if (top) *top = hit.point.y;
        return hit.collider;
    }
};

TEST_F(CompoundTest, ABodyOfThreeCollidersFallsLandsAndRestsAsOneWithCallbacksToTheRightObjects) {
    GameObject* ground = Ground();
    ContactLog* groundLog = Log(ground);
    MakeCrate({0, 3, 0});
    // A sensor among the body's own colliders overlaps all of them, and a post beside the crate.
    GameObject* sensor = Object("Sensor", {0, 0, 0});
    sensor->transform()->SetParent(crate->transform(), false);
    Sphere(sensor, 1.2f, true);
    // The post's near face is at z = 1.1, inside the sensor's radius of 1.2 but well clear of the
    // box and the ball, which end at z = 0.5. It should therefore cause trigger reports and no
    // collisions.
    GameObject* post = Object("Post", {0, 0.5f, 1.2f});
    Box(post, {0.2f, 1, 0.2f});
    ContactLog* crateLog = Log(crate);
    ContactLog* handleLog = Log(handle);
    ContactLog* sensorLog = Log(sensor);
    ContactLog* postLog = Log(post);
    // Falling 2.5 units takes about 0.7 s, or 36 steps of 0.02 s. The rest of the 3 s lets the
    // crate settle before its pose and speed are checked.
    Steps(150);

    for (Collider* c : {crate->GetComponent<Collider>(), static_cast<Collider*>(crate->GetComponent<SphereCollider>()),
                        handle->GetComponent<Collider>(), sensor->GetComponent<Collider>()})
        EXPECT_EQ(c->attachedRigidbody(), rb) << c->gameObject()->name();
    Vector3 at = crate->transform()->position();
    EXPECT_NEAR(at.y, 0.5f, 0.02f) << "rests on the three bottoms";
    EXPECT_NEAR(at.x, 0, 0.02f) << "fell straight: no collider pushed its own body";
    EXPECT_NEAR(at.z, 0, 0.02f);
    EXPECT_GT(Dot(crate->transform()->rotation() * kUp, kUp), 0.9999f) << "lies level";
    // The child has no body of its own, so its world place must be the body's pose applied to its
    // local offset.
    EXPECT_TRUE(Equal(handle->transform()->position(), at + crate->transform()->rotation() * Vector3(-1.5f, -0.25f, 0)))
        << "the child follows the body";
    EXPECT_LT(Magnitude(rb->velocity()), 0.01f);

    // Each collider that touched is heard by its own object and by the body's object.
    EXPECT_EQ(handleLog->Count("CollisionEnter", "Ground"), 1);
    EXPECT_EQ(crateLog->Count("CollisionEnter", "Ground"), 3) << "box, ball and the handle";
    // The other side is named by the object that holds the collider, not by the body: box and ball
    // both count as Crate, the small box as Handle. The rigidbody reported is still the one of the
    // whole crate.
    EXPECT_EQ(groundLog->Count("CollisionEnter", "Crate"), 2);
    EXPECT_EQ(groundLog->Count("CollisionEnter", "Handle"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit"), 0);
    EXPECT_EQ(groundLog->lastCollision.rigidbody, rb);
    // The sensor reports other objects only, to itself and to the body's object.
    EXPECT_EQ(sensorLog->Count("TriggerEnter", "Post"), 1);
    EXPECT_EQ(crateLog->Count("TriggerEnter", "Post"), 1);
    EXPECT_EQ(postLog->Count("TriggerEnter", "Sensor"), 1);
    // At rest the sensor's centre is at y = 0.5 and its radius of 1.2 reaches below the ground's
    // surface, so the ground is reported as well.
    EXPECT_EQ(sensorLog->Count("TriggerEnter", "Ground"), 1);
    for (const ContactLog* log : {crateLog, handleLog, sensorLog})
        for (const ContactLog::Entry& e : log->entries)
            EXPECT_TRUE(e.other == "Ground" || e.other == "Post") << e.what << " " << e.other << ": itself";
    EXPECT_EQ(postLog->Count("CollisionEnter"), 0) << "the post stands clear of the solid colliders";

    // Rays find each collider where the body carries it.
    EXPECT_EQ(Below(-1.5f, 0), handle->GetComponent<Collider>());
    // The box ends at x = 0.5 and the ball covers 0.5 to 1.5, so x = 1.2 can meet only the ball.
    EXPECT_EQ(Below(1.2f, 0), crate->GetComponent<SphereCollider>());
}

TEST_F(CompoundTest, AColliderAddedRemovedEnabledOrDisabledAtRunTimeChangesTheShapeAtTheNextStep) {
    GameObject* drone = Object("Drone", {0, 3, 0});
    Box(drone, {1, 1, 1});
    Rigidbody* body = Body(drone, 1, false, false);
    GameObject* arm = Object("Arm", {0, 0, 0});
    arm->transform()->SetParent(drone->transform(), false);
    arm->transform()->localPosition({2, 0, 0});
    GameObject* wing = Object("Wing", {0, 0, 0});
    wing->transform()->SetParent(drone->transform(), false);
    wing->transform()->localPosition({0, 0, 2});
    Box(wing, {1, 0.2f, 1});
    Steps(1);
    ASSERT_EQ(Below(0, 2), wing->GetComponent<Collider>());
    // The arm has no collider yet, so there is nothing at x = 2.
    EXPECT_EQ(Below(2, 0), nullptr);

    BoxCollider* armBox = Box(arm, {1, 1, 1});
    // The collider knows its body at once, while the shape that rays and contacts see is brought
    // up to date by the next step.
    EXPECT_EQ(armBox->attachedRigidbody(), body);
    Steps(1);
    EXPECT_EQ(Below(2, 0), armBox);
    ASSERT_NE(Compound(body), nullptr);
    // The boxes of the drone, the wing and the arm.
    EXPECT_EQ(Compound(body)->getNumChildShapes(), 3);

    body->velocity({1, 0, 0});
    Steps(50);
    // 1 unit/s for 50 steps of 0.02 s is 1 unit, which carries the arm from x = 2 to 3 and the
    // wing to x = 1. The later rays use these places.
    EXPECT_NEAR(drone->transform()->position().x, 1, 0.01f) << "its own colliders do not stop it";
    EXPECT_TRUE(Equal(body->velocity(), Vector3(1, 0, 0)));
    EXPECT_EQ(Below(3, 0), armBox) << "the added collider moves with the body";
    EXPECT_EQ(Below(1, 2), wing->GetComponent<Collider>());

    // Stopped here so that the rays below can keep using the same coordinates while colliders come
    // and go.
    body->velocity({0, 0, 0});
    armBox->enabled(false);
    EXPECT_EQ(armBox->attachedRigidbody(), nullptr);
    Steps(1);
    EXPECT_EQ(Below(3, 0), nullptr);
    EXPECT_EQ(Compound(body)->getNumChildShapes(), 2);
    armBox->enabled(true);
    Steps(1);
    EXPECT_EQ(Below(3, 0), armBox);
    // Switching off the object takes its collider out of the shape just as disabling the collider
    // did, which leaves the drone and the arm.
    wing->SetActive(false);
    Steps(1);
    EXPECT_EQ(Below(1, 2), nullptr);
    EXPECT_EQ(Compound(body)->getNumChildShapes(), 2);
    // armBox must not be used after this; the rays below look only at the place where it was.
    DestroyImmediate(armBox);
    Steps(1);
    EXPECT_EQ(Below(3, 0), nullptr);
    EXPECT_EQ(Below(1, 0), drone->GetComponent<Collider>());
    wing->SetActive(true);
    Steps(1);
    EXPECT_EQ(Below(1, 2), wing->GetComponent<Collider>());
    EXPECT_EQ(wing->GetComponent<Collider>()->attachedRigidbody(), body);
    EXPECT_TRUE(Equal(drone->transform()->position(), Vector3(1, 3, 0)));

    // A body added below takes its own subtree's colliders; removing it hands them back.
    Rigidbody* wingBody = Body(wing, 1, true);
    Steps(1);
    EXPECT_EQ(wing->GetComponent<Collider>()->attachedRigidbody(), wingBody);
    DestroyImmediate(wingBody);
    Steps(1);
    EXPECT_EQ(wing->GetComponent<Collider>()->attachedRigidbody(), body);

    // A part moved on the body goes along; one taken out from under it is static from then on.
    wing->transform()->localPosition({0, 0, -2});
    Steps(1);
    EXPECT_EQ(Below(1, -2), wing->GetComponent<Collider>());
    EXPECT_EQ(Below(1, 2), nullptr);
    // The world pose is kept, so the wing stays at (1, 3, -2) when it loses its parent.
    wing->transform()->SetParent(nullptr, true);
    Steps(1);
    EXPECT_EQ(wing->GetComponent<Collider>()->attachedRigidbody(), nullptr);
    // With one collider left, a plain shape and a compound with a single child are both accepted.
    EXPECT_FALSE(Compound(body) && Compound(body)->getNumChildShapes() > 1);
    body->velocity({0, 0, 1});
    Steps(25);
    // The drone moves 25 * 0.02 = 0.5 along z. The wing must not follow, since it no longer
    // belongs to the body.
    EXPECT_EQ(Below(1, -2), wing->GetComponent<Collider>()) << "stays where it was let go";
    EXPECT_NEAR(drone->transform()->position().z, 0.5f, 0.01f);
}

TEST_F(CompoundTest, AScaleTweenRescalesTheShapesItHasWithoutLosingContact) {
    GameObject* ground = Ground();
    ContactLog* groundLog = Log(ground);
    MakeCrate({0, 0.5f, 0});
    GameObject* ball = Object("Ball", {5, 0.5f, 0});
    Sphere(ball, 0.5f);
    Rigidbody* ballBody = Body(ball);
    Steps(50);
    // The pointers are kept to compare after the growth: equal addresses show that the shapes were
    // rescaled in place and not built again.
    const btCompoundShape* compound = Compound(rb);
    ASSERT_NE(compound, nullptr);
    std::vector<const btCollisionShape*> children;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) children.push_back(compound->getChildShape(i));
    const btCollisionShape* ballShape = ShapeOf(ballBody);
    int enters = groundLog->Count("CollisionEnter");
    // Three colliders of the crate and the single ball have each touched the ground once.
    ASSERT_EQ(enters, 4);

    for (int i = 1; i <= 25; ++i) {
        // The scale grows by 0.02 a step, from 1.02 to 1.5, with a physics step after each change,
        // so that a contact lost on the way would show up as an exit or another enter.
        float s = 1 + 0.5f * static_cast<float>(i) / 25;
        crate->transform()->localScale(Vector3(s));
        ball->transform()->localScale(Vector3(s));
        Steps(1);
    }
    Steps(50);
    EXPECT_EQ(Compound(rb), compound) << "the same compound";
    ASSERT_EQ(compound->getNumChildShapes(), static_cast<int>(children.size()));
    for (int i = 0; i < compound->getNumChildShapes(); ++i) EXPECT_EQ(compound->getChildShape(i), children[i]);
    EXPECT_EQ(ShapeOf(ballBody), ballShape);
    EXPECT_NEAR(crate->transform()->position().y, 0.75f, 0.02f) << "stands on its grown bottom";
    EXPECT_NEAR(ball->transform()->position().y, 0.75f, 0.02f);
    float top = 0;
    EXPECT_EQ(Below(0, 0, &top), crate->GetComponent<BoxCollider>());
    EXPECT_NEAR(top, 1.5f, 0.02f);
    // The child's offset of -1.5 becomes -2.25. Its centre is then at 0.75 - 0.375 = 0.375, and
    // half its grown height of 0.75 puts its top at 0.75.
    EXPECT_EQ(Below(-2.25f, 0, &top), handle->GetComponent<Collider>()) << "the child's place grew too";
    EXPECT_NEAR(top, 0.75f, 0.03f);
    EXPECT_EQ(groundLog->Count("CollisionEnter"), enters) << "no contact was lost while growing";
    EXPECT_EQ(groundLog->Count("CollisionExit"), 0);
}

TEST_F(CompoundTest, ACompoundWhoseBodyObjectHasNoColliderMovesToTheLayerTheBodyObjectIsGiven) {
    // Only the children hold colliders, and they keep layer 0: the compound is on the body's layer.
    GameObject* frame = Object("Frame", {0, 0, 0});
    for (float x : {-1.0f, 1.0f}) {
        GameObject* leg = Object("Leg", {0, 0, 0});
        leg->transform()->SetParent(frame->transform(), false);
        leg->transform()->localPosition({x, 0, 0});
        Box(leg, {1, 1, 1});
    }
    Rigidbody* body = Body(frame, 1, true, false);
    Steps(1);
    // Looks down at the right leg through one layer at a time, so a hit tells which layer the
    // compound is on.
    auto hits = [](LayerMask mask) {
        RaycastHit hit;
        return Physics::Raycast({1, 10, 0}, {0, -1, 0}, hit, 20, mask, QueryTriggerInteraction::Ignore);
    };
    ASSERT_NE(Compound(body), nullptr);
    // Checked before the change as well, so that the results below can be put down to the new
    // layer.
    ASSERT_TRUE(hits(LayerMask::Of(0)));
    ASSERT_FALSE(hits(LayerMask::Of(8)));

    frame->layer(8);
    Steps(1);
    EXPECT_FALSE(hits(LayerMask::Of(0)));
    EXPECT_TRUE(hits(LayerMask::Of(8)));
}

}  // namespace
}  // namespace physics_test
