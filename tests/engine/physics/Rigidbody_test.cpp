/*
 * Checks how rigid bodies move, sleep and exchange poses with their transforms. The tests build
 * small scenes with the fixture's helpers, advance them by fixed steps of 0.02 seconds through
 * Steps or by frames through tw.Step, and read the outcome from the transform, the body or a ray.
 * Poses travel both ways: a step writes a dynamic body's pose to its transform, while a pose the
 * game writes, on the object or on a parent, reaches the body at the next step. Continuous forces
 * and moved transforms therefore need a step before their effect is read; impulses do not.
 */
#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

using RigidbodyTest = PhysicsScene;

TEST_F(RigidbodyTest, ADroppedBodyComesToRestOnAStaticBox) {
    Ground();
    GameObject* crate = Object("Crate", {0.3f, 3, -0.2f});
    Box(crate, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    // The crate's centre falls 2.5 units, which takes about 0.7 seconds or 36 steps at 9.81. The
    // 200 steps make 4 seconds, so over 3 seconds remain for settling and falling asleep.
    Steps(200);
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate->transform()->position().x, 0.3f, 0.02f);
    EXPECT_LT(Magnitude(rb->velocity()), 0.05f);
    EXPECT_TRUE(rb->IsSleeping()) << "a body at rest for two seconds goes to sleep";
}

TEST_F(RigidbodyTest, AKinematicBodyMovedByItsTransformPushesADynamicOne) {
    Ground();
    GameObject* crate = Object("Crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    Body(crate);
    GameObject* pusher = Object("Pusher", {-2, 0.5f, 0});
    Box(pusher, {1, 1, 1});
    Rigidbody* kin = Body(pusher, 1, true);
    for (int i = 0; i < 60; ++i) {
        // The move is made through the transform before the step, so the step has to carry it into
        // the body; 0.05 per step is 2.5 units a second.
        pusher->transform()->position(pusher->transform()->position() + Vector3(0.05f, 0, 0));
        Steps(1);
        ASSERT_TRUE(Equal(kin->position(), pusher->transform()->position())) << "kinematic bodies follow, step " << i;
    }
    // The pusher's front face ends at x = 1.5; the crate is ahead of it.
    EXPECT_GT(crate->transform()->position().x, 1.9f);
    // The tight tolerance shows that the contact does not push the kinematic body back: -2 + 60 *
    // 0.05 = 1.
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-4f);
}

TEST_F(RigidbodyTest, AContinuousForceForOneStepChangesVelocityByForceTimesStepOverMass) {
    GameObject* puck = Object("Puck", {0, 5, 0});
    Sphere(puck, 0.5f);
    // Mass 2, not kinematic and without gravity, so the force is the one thing that can change the
    // velocity.
    Rigidbody* rb = Body(puck, 2, false, false);
    Steps(1);
    rb->AddForce({10, 0, 0});
    EXPECT_EQ(rb->velocity(), Vector3(0)) << "a force acts over the next step, not at once";
    Steps(1);
    // 10 * 0.02 / 2 gives 0.1 units a second.
    EXPECT_NEAR(rb->velocity().x, 10 * 0.02f / 2, 1e-5f);
    // The step moves the body with the velocity it has just updated, so 0.1 * 0.02 = 0.002 is
    // covered in the same step that applied the force.
    EXPECT_NEAR(puck->transform()->position().x, 0.1f * 0.02f, 1e-5f);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f) << "the force lasted one step only";
    EXPECT_NEAR(puck->transform()->position().y, 5, 1e-5f) << "no gravity";
}

TEST_F(RigidbodyTest, AnImpulseChangesVelocityAtOnce) {
    GameObject* puck = Object("Puck", {0, 5, 0});
    Sphere(puck, 0.5f);
    Rigidbody* rb = Body(puck, 2, false, false);
    // No step runs in this test: each velocity is read straight after the call that changes it.
    // Here 4 / 2 = 2.
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 2, 1e-6f);
    // A velocity change leaves the mass out; divided by the mass of 2 it would give 1.5 instead of
    // 3.
    rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->velocity().y, 3, 1e-6f);
    rb->mass(4);
    // With the new mass the impulse adds 4 / 4 = 1 to the 2 already there; the old mass would
    // bring x to 4.
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 3, 1e-6f) << "a changed mass takes part at once";
}

TEST_F(RigidbodyTest, AKinematicBodyIgnoresForcesAndGravity) {
    GameObject* go = Object("Held", {0, 2, 0});
    Sphere(go, 0.5f);
    Rigidbody* rb = Body(go, 1, true);
    rb->AddForce({100, 0, 0});
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    Steps(10);
    // Gravity alone would lower a dynamic body by about 0.2 in these ten steps.
    EXPECT_TRUE(Equal(go->transform()->position(), Vector3(0, 2, 0)));
}

TEST_F(RigidbodyTest, LettingAKinematicBodyGoMakesItFallFromRest) {
    GameObject* go = Object("Bone", {0, 2, 0});
    Sphere(go, 0.2f);
    Rigidbody* rb = Body(go, 1, true);
    for (int i = 0; i < 5; ++i) {
        go->transform()->position(go->transform()->position() + Vector3(0.1f, 0, 0));
        Steps(1);
    }
    // The transform was moved 0.1 per step, which is 5 units a second. Carried over, that speed
    // would take the body a whole unit further along x in the ten steps below, far outside the
    // tolerance.
    rb->isKinematic(false);
    Steps(10);
    EXPECT_LT(go->transform()->position().y, 1.9f);
    EXPECT_NEAR(go->transform()->position().x, 0.5f, 1e-3f) << "the animation's motion is not carried over";
}

TEST_F(RigidbodyTest, NoStepsRunAtTimeScaleZeroAndStepsStretchUnderSlowMotion) {
    GameObject* go = Object("Falling", {0, 10, 0});
    Sphere(go, 0.5f);
    Body(go);
    // Two ordinary frames come first, so the body is already falling and the unchanged position
    // below means a fall that was held.
    tw.Step(2, 1.0 / 60);
    int before = physics().stepCount();
    Vector3 at = go->transform()->position();
    Time::timeScale(0);
    tw.Step(30, 1.0 / 60);
    EXPECT_EQ(physics().stepCount(), before);
    // Exact equality is meant: with no step run, nothing may write the transform.
    EXPECT_EQ(go->transform()->position(), at);
    Time::timeScale(0.5f);
    tw.Step(60, 1.0 / 60);  // one real second is half a second of game time
    // Half a second of game time holds 0.5 / 0.02 = 25 steps. One more or less is allowed because
    // time left over from earlier frames shifts where the steps fall.
    EXPECT_NEAR(physics().stepCount() - before, 25, 1);
    // The scale is set through a static call rather than on this world, so it is put back to 1
    // before the test ends.
    Time::timeScale(1);
}

TEST_F(RigidbodyTest, ADynamicBodyBelowAParentWritesItsWorldPoseBack) {
    Ground();
    GameObject* rig = Object("Rig", {5, 3, 0});
    rig->transform()->rotation(Euler(0, 90, 0));
    rig->transform()->localScale({2, 2, 2});
    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetParent(rig->transform(), false);
    ball->transform()->localPosition({1, 0, 0});
    Sphere(ball, 0.25f);  // radius 0.5 at the rig's scale
    Rigidbody* rb = Body(ball);
    Vector3 start = ball->transform()->position();
    // The rig's scale makes the local offset (2, 0, 0) and its quarter turn about y makes that (0,
    // 0, -2), which added to (5, 3, 0) gives (5, 3, -2).
    EXPECT_TRUE(Equal(start, Vector3(5, 3, -2)));
    Steps(150);
    Vector3 rest = ball->transform()->position();
    EXPECT_NEAR(rest.y, 0.5f, 0.03f) << "the sphere's scaled radius stands on the ground";
    EXPECT_NEAR(rest.x, 5, 0.05f);
    EXPECT_NEAR(rest.z, -2, 0.05f);
    // Body and transform must agree in world space although the transform stores its pose relative
    // to a moved, turned and scaled parent.
    EXPECT_TRUE(Equal(rb->position(), rest));
    EXPECT_EQ(ball->transform()->parent(), rig->transform());
}

TEST_F(RigidbodyTest, MovingAParentCarriesASleepingBodyAlong) {
    Ground();
    GameObject* rig = Object("Rig", {0, 0, 0});
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetParent(rig->transform(), false);
    crate->transform()->localPosition({0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(150);
    ASSERT_TRUE(rb->IsSleeping());
    // Neither the crate's transform nor its body is written to; the change has to be noticed
    // through the parent while the body sleeps.
    rig->transform()->position({3, 0, 0});
    Steps(1);
    EXPECT_NEAR(rb->position().x, 3, 1e-3f);
    // Checked as well as the body, since a step that wrote the old body pose back would return the
    // crate to x = 0.
    EXPECT_NEAR(crate->transform()->position().x, 3, 1e-3f);
}

// Far from the centre a float step is wider than the move tolerance, so the pose a body's
// write-back leaves under a turned parent at the centre reads back a little off what was written.
TEST_F(RigidbodyTest, ABodyRestingFarFromTheCentreSleepsAndAGameMoveThereStillWakesIt) {
    GameObject* ground = Ground();
    ground->transform()->position({300, -0.5f, 0});
    GameObject* rig = Object("Rig", {0, 0, 0});
    rig->transform()->rotation(Euler(23, 37, 51));
    GameObject* crate = GameObject::Create("Crate");
    crate->transform()->SetParent(rig->transform(), false);
    // The world position is set after the turned parent, so the stored local position is a
    // rounded, rotated one. At x = 300 neighbouring floats are about 3e-5 apart.
    crate->transform()->position({300.3f, 0.5f, -0.2f});
    Box(crate, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(150);
    ASSERT_TRUE(rb->IsSleeping()) << "a body at rest at x = 300 goes to sleep";
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        ASSERT_TRUE(rb->IsSleeping()) << "and nothing wakes it, step " << i;
    }
    // A few float steps there, but well past the tolerance: the game's move is applied.
    for (float dz : {1e-4f, 0.25f}) {
        const Vector3 to = crate->transform()->position() + Vector3(0, 0, dz);
        crate->transform()->position(to);
        Steps(1);
        EXPECT_FALSE(rb->IsSleeping()) << "moved by " << dz;
        // The tolerance is a fifth of the smaller move, so a move of 1e-4 that was dropped would
        // fail here.
        EXPECT_NEAR(rb->position().z, to.z, 2e-5f) << "moved by " << dz;
        // The body has to be asleep again before the next distance is tried, or that round would
        // not test waking.
        Steps(150);
        ASSERT_TRUE(rb->IsSleeping()) << "asleep again after the move by " << dz;
    }
}

TEST_F(RigidbodyTest, AKinematicBodyGoesWhereAMovedParentTakesIt) {
    GameObject* rig = Object("Rig", {0, 2, 0});
    GameObject* hand = GameObject::Create("Hand");
    hand->transform()->SetParent(rig->transform(), false);
    hand->transform()->localPosition({1, 0, 0});
    Sphere(hand, 0.2f);
    Rigidbody* rb = Body(hand, 1, true);
    Steps(5);
    EXPECT_NEAR(rb->position().x, 1, 1e-4f);
    rig->transform()->position({4, 2, 0});  // only the parent is written to
    Steps(1);
    EXPECT_NEAR(rb->position().x, 5, 1e-4f);
    // A parent's shift applied again on later steps would show here as x beyond 5.
    Steps(3);
    EXPECT_NEAR(rb->position().x, 5, 1e-4f) << "and stays there while nothing moves";
}

TEST_F(RigidbodyTest, APartMovedOnASleepingBodyMovesItsShapeAtTheNextStep) {
    Ground();
    GameObject* crate = Object("Crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    GameObject* handle = GameObject::Create("Handle");
    handle->transform()->SetParent(crate->transform(), false);
    handle->transform()->localPosition({0, 0, 0.6f});
    Box(handle, {0.2f, 0.2f, 0.2f});
    Rigidbody* rb = Body(crate);
    Steps(150);
    ASSERT_TRUE(rb->IsSleeping());
    // A ray along z at the handle's new height: it meets the handle, which sticks out further.
    handle->transform()->localPosition({0, 0.3f, 1.5f});
    // The handle's collider belongs to the crate's body, which sleeps; its new place within the
    // body still has to be taken in by this one step.
    Steps(1);
    RaycastHit hit;
    // The handle's centre is now at y = 0.5 + 0.3 = 0.8 and its front at z = 1.5 + 0.1 = 1.6. Left
    // in its old place it would span y 0.4 to 0.6, and the ray would pass over it to the crate's
    // face at z = 0.5.
    ASSERT_TRUE(Physics::Raycast({0, 0.8f, 5}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), handle);
    EXPECT_NEAR(hit.point.z, 1.6f, 0.02f);
}

TEST_F(RigidbodyTest, DestroyingTheBodyLeavesAStaticColliderAndDestroyingTheColliderABodyWithoutOne) {
    Ground();
    GameObject* crate = Object("Crate", {0, 3, 0});
    BoxCollider* box = Box(crate, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(10);
    Destroy(rb);
    Steps(2);  // gone after the frame's LateUpdate
    float y = crate->transform()->position().y;
    Steps(10);
    EXPECT_EQ(crate->transform()->position().y, y) << "a static collider stays put";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, box);
    // The collider outlives the body and must not keep pointing at it.
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    GameObject* ball = Object("Ball", {3, 3, 0});
    SphereCollider* sphere = Sphere(ball, 0.5f);
    Body(ball);
    Steps(5);
    Destroy(sphere);
    // 60 steps are 1.2 seconds, a fall of about 7 units from y = 3, so the ball ends well below
    // the ground.
    Steps(60);
    EXPECT_LT(ball->transform()->position().y, -1) << "a body without a collider falls through everything";
    // Hitting the ground is allowed; only a hit on the ball fails. A shape left behind near y = 3
    // would be met before the ground. The hit is read only when the ray struck something.
    EXPECT_FALSE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit, 20, LayerMask::Everything()) &&
                 hit.gameObject() == ball);
}

TEST_F(RigidbodyTest, SceneFilesSetBodyAndColliderFields) {
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Fields", "objects": [
        {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "Prop", "layer": 8, "transform": {"position": [0, 2, 0]},
         "components": [{"type": "Rigidbody", "mass": 3, "useGravity": true, "isKinematic": false, "drag": 0},
                        {"type": "CapsuleCollider", "radius": 0.25, "height": 1.5, "direction": 2,
                         "center": [0, 0.25, 0]}]},
        {"name": "Zone", "components": [{"type": "SphereCollider", "radius": 4, "isTrigger": true}]}
    ]})"));
    GameObject* prop = tw.Find("Prop");
    auto* rb = prop->GetComponent<Rigidbody>();
    auto* capsule = prop->GetComponent<CapsuleCollider>();
    // Stops the test before a component the loader did not create is dereferenced.
    ASSERT_TRUE(rb && capsule);
    EXPECT_EQ(rb->mass(), 3);
    EXPECT_EQ(capsule->direction(), 2);
    EXPECT_TRUE(tw.Find("Zone")->GetComponent<SphereCollider>()->isTrigger());
    // The fields must also act in the simulation: the prop falls from y = 2 and has 3 seconds to
    // come to rest.
    Steps(150);
    // Lying along z with its centre raised 0.25: the capsule's underside touches the floor.
    EXPECT_NEAR(prop->transform()->position().y, 0.0f, 0.03f);
    EXPECT_EQ(capsule->attachedRigidbody(), rb);
}

}  // namespace
}  // namespace physics_test
