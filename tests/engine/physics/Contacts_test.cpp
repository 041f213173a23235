/*
 * Checks which pairs of colliders report a touch, to whom and at which step: triggers, solid
 * contacts, ignored layers, sleeping bodies, and handlers that change the scene or throw. Most
 * tests place a few objects, attach contact logs, run a known number of steps and compare the
 * logged entries with counts worked out from sizes and speeds. The later tests concern fast
 * bodies, which cross a thin collider between two steps and must still be reported. Objects moved
 * through their transform are written after a step, so the new place is seen by the following one.
 */
#include <stdexcept>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

using ContactsTest = PhysicsScene;

/// Steps of `what` in the log, in order.
std::vector<int> StepsOf(const ContactLog& log, const std::string& what) {
    // Entries are matched by the kind of callback alone, so the result is a single sequence only
    // when the log's owner meets one other object.
    std::vector<int> steps;
    for (const auto& e : log.entries)
        if (e.what == what) steps.push_back(e.step);
    return steps;
}

TEST_F(ContactsTest, ATriggerReportsEnterOnceStayEveryStepAndExitOnce) {
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {1, 1, 1}, true);
    ContactLog* zoneLog = Log(zone);
    GameObject* ball = Object("Ball", {-2, 0, 0});
    Sphere(ball, 0.25f);
    Body(ball, 1, false, false)->velocity({2, 0, 0});
    ContactLog* ballLog = Log(ball);
    // From x = -2 the ball travels 4.8 units and ends near 2.8.
    Steps(120);  // 2.4 s at 2 units/s: through and out the far side
    ASSERT_GT(ball->transform()->position().x, 2);
    for (ContactLog* log : {zoneLog, ballLog}) {
        EXPECT_EQ(log->Count("TriggerEnter"), 1);
        EXPECT_EQ(log->Count("TriggerExit"), 1);
        EXPECT_EQ(log->Count("CollisionEnter"), 0) << "a trigger blocks nothing";
        std::vector<int> stays = StepsOf(*log, "TriggerStay");
        int enter = StepsOf(*log, "TriggerEnter")[0], exit = StepsOf(*log, "TriggerExit")[0];
        // Enter, stays and exit each take a step of their own. If enter came at step 20 and exit
        // at step 58, there would be 37 stays, at steps 21 to 57 without a gap.
        ASSERT_EQ(static_cast<int>(stays.size()), exit - enter - 1);
        for (size_t i = 0; i < stays.size(); ++i) EXPECT_EQ(stays[i], enter + 1 + static_cast<int>(i));
    }
    // Centre from -1.5 + 0.25 ... : 1.5 units of overlap at 2 units/s is 0.75 s, about 37 steps.
    EXPECT_NEAR(zoneLog->Count("TriggerStay"), 37, 2);
    EXPECT_EQ(zoneLog->entries[0].other, "Ball");
    EXPECT_EQ(ballLog->entries[0].other, "Zone");
}

TEST_F(ContactsTest, AKinematicTriggerReportsAStaticColliderAndAnotherKinematicTrigger) {
    GameObject* wall = Object("Wall", {2, 0, 0});
    Box(wall, {1, 1, 1});
    ContactLog* wallLog = Log(wall);
    GameObject* other = Object("OtherBone", {0, 0, 2});
    Sphere(other, 0.3f, true);
    Body(other, 1, true);
    ContactLog* otherLog = Log(other);
    GameObject* bone = Object("Bone", {0, 0, 0});
    Sphere(bone, 0.3f, true);
    Body(bone, 1, true);
    ContactLog* boneLog = Log(bone);
    Steps(2);
    // The wall begins at x = 1.5 and the bone reaches to 0.3, so nothing touches yet.
    EXPECT_TRUE(boneLog->entries.empty());
    bone->transform()->position({1.6f, 0, 0});
    Steps(2);
    // The first of the two steps gives the enter and the second the stay.
    EXPECT_EQ(boneLog->Count("TriggerEnter", "Wall"), 1);
    EXPECT_EQ(boneLog->Count("TriggerStay", "Wall"), 1);
    EXPECT_EQ(wallLog->Count("TriggerEnter", "Bone"), 1) << "both sides hear it";
    // One move leaves the wall and reaches the other bone: the centres are now 0.4 apart, less
    // than the two radii of 0.3 together. The exit and the enter must both come in the single step
    // that follows.
    bone->transform()->position({0, 0, 1.6f});
    Steps(1);
    EXPECT_EQ(boneLog->Count("TriggerExit", "Wall"), 1);
    EXPECT_EQ(boneLog->Count("TriggerEnter", "OtherBone"), 1);
    EXPECT_EQ(otherLog->Count("TriggerEnter", "Bone"), 1);
    EXPECT_EQ(wallLog->Count("TriggerExit", "Bone"), 1);
}

TEST_F(ContactsTest, StaticTriggersAndStaticCollidersNeverReportEachOther) {
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    ContactLog* log = Log(zone);
    // Both objects overlap the zone from the start, so the empty log is due to the missing body
    // and not to distance.
    Box(Object("Rock", {0.5f, 0, 0}), {1, 1, 1});
    Sphere(Object("OtherZone", {-0.5f, 0, 0}), 1, true);
    Steps(5);
    EXPECT_TRUE(log->entries.empty()) << "a trigger pair needs a rigid body on one side";
}

TEST_F(ContactsTest, RestingAndSleepingBodiesStillReportTheirTriggers) {
    Ground();
    GameObject* zone = Object("Zone", {0, 0.5f, 0});
    Box(zone, {3, 1, 3}, true);
    ContactLog* zoneLog = Log(zone);
    GameObject* crate = Object("Crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(150);
    // The checks below mean something only if the crate is really asleep, so the test stops here
    // if it is not.
    ASSERT_TRUE(rb->IsSleeping());
    int stays = zoneLog->Count("TriggerStay", "Crate");
    Steps(10);
    // The stay must arrive in each of the 10 steps although the sleeping crate does not move.
    EXPECT_EQ(zoneLog->Count("TriggerStay", "Crate"), stays + 10);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 0);

    // A kinematic trigger moved into the sleeping crate is reported too, without waking it.
    GameObject* bone = Object("Bone", {4, 0.5f, 0});
    Sphere(bone, 0.3f, true);
    Body(bone, 1, true);
    ContactLog* boneLog = Log(bone);
    Steps(1);
    // The bone now reaches from x = 0.3 to 0.9 and the crate ends at 0.5, so they overlap. Three
    // steps give one enter and two stays.
    bone->transform()->position({0.6f, 0.5f, 0});
    Steps(3);
    EXPECT_EQ(boneLog->Count("TriggerEnter", "Crate"), 1);
    EXPECT_EQ(boneLog->Count("TriggerStay", "Crate"), 2);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(ContactsTest, TheCollisionMatrixStopsAPairAndALayerChangeLetsItTouchAtTheNextStep) {
    physics().IgnoreLayerCollision(3, 4, true);
    // Set as (3, 4) and asked as (4, 3): the order of the two layers does not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
    Ground(4);
    GameObject* crate = Object("Crate", {0, 0.6f, 0}, 3);
    Box(crate, {1, 1, 1});
    Body(crate);
    ContactLog* log = Log(crate);
    Steps(20);
    // 20 steps are 0.4 s of free fall, nearly 0.8 units. On solid ground the crate would have
    // stopped at 0.5.
    EXPECT_LT(crate->transform()->position().y, 0.2f) << "sinks into the ground it ignores";
    EXPECT_TRUE(log->entries.empty());
    crate->layer(0);
    // Setting the layer must not call handlers by itself; the report belongs to the step.
    EXPECT_TRUE(log->entries.empty());
    Steps(1);
    EXPECT_EQ(log->Count("CollisionEnter", "Ground"), 1) << "the new layer counts from the next step";
    Steps(60);
    // The crate was deep in the ground when the pair began to collide, and it is pushed back up
    // until it rests on the surface.
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
}

TEST_F(ContactsTest, CollisionCallbacksCarryTheOtherColliderContactsAndRelativeVelocity) {
    GameObject* ground = Ground();
    ContactLog* groundLog = Log(ground);
    GameObject* ball = Object("Ball", {0, 2, 0});
    SphereCollider* sphere = Sphere(ball, 0.5f);
    Rigidbody* rb = Body(ball);
    ContactLog* ballLog = Log(ball);
    // Bounds the wait to 100 steps, so a ball that never lands fails the check below instead of
    // looping for ever. The fall of 1.5 units takes about 0.55 s, or 28 steps.
    int steps = 0;
    while (ballLog->Count("CollisionEnter") == 0 && steps++ < 100) Steps(1);
    ASSERT_EQ(ballLog->Count("CollisionEnter", "Ground"), 1);
    // A reference into the log, where a later collision can replace the content, so its fields are
    // checked before more steps run.
    const Collision& hit = ballLog->lastCollision;
    EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.gameObject, ground);
    // The ground has a collider but no body, so the rigidbody is null. On the ground's side the
    // same field holds the ball's body.
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f) << "from the ground towards the ball";
    EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.02f);
    EXPECT_LT(hit.relativeVelocity.y, -4) << "the ball's fall of about 1.5 units";
    ASSERT_EQ(groundLog->Count("CollisionEnter", "Ball"), 1) << "the static side hears it too";
    // The normal points towards the object that hears the call, so the two sides see opposite
    // signs.
    EXPECT_NEAR(groundLog->lastCollision.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_EQ(groundLog->lastCollision.rigidbody, rb);
    EXPECT_EQ(groundLog->lastCollision.collider, sphere);
    Steps(20);
    EXPECT_GT(ballLog->Count("CollisionStay", "Ground"), 15);
    // 10 units/s lift the ball by almost 0.2 a step, enough to part it from the ground within
    // three steps.
    rb->velocity({0, 10, 0});
    Steps(3);
    EXPECT_EQ(ballLog->Count("CollisionExit", "Ground"), 1);
    EXPECT_EQ(groundLog->Count("CollisionExit", "Ball"), 1);
}

TEST_F(ContactsTest, KinematicAndStaticSolidsDoNotCollide) {
    GameObject* wall = Object("Wall", {0, 0, 0});
    Box(wall, {1, 1, 1});
    ContactLog* log = Log(wall);
    // The two boxes overlap by half their width, so the empty log comes from the kinds of body and
    // not from a gap.
    GameObject* held = Object("Held", {0.5f, 0, 0});
    Box(held, {1, 1, 1});
    Body(held, 1, true);
    Steps(3);
    EXPECT_TRUE(log->entries.empty()) << "collision callbacks need a dynamic body";
}

/// Destroys, disables, re-layers or re-parents what it touches, from inside the callback.
class Vandal : public Component {
public:
    enum class Act { DestroyOther, DestroyOtherNow, DisableOtherCollider, DisableSelf, Relayer, Reparent };
    Act act = Act::DestroyOther;
    int calls = 0;
    // Runs while the step is still handing out callbacks, so each act changes objects that other
    // callbacks of the same step may be about. The count tells the test that the handler was
    // reached at all.
    void OnTriggerEnter(Collider* other) override {
        ++calls;
        switch (act) {
            case Act::DestroyOther:
                Destroy(other->gameObject());
                break;
            case Act::DestroyOtherNow:
                // The other object is gone when this returns, so other must not be used
                // afterwards.
                DestroyImmediate(other->gameObject());
                break;
            case Act::DisableOtherCollider:
                other->enabled(false);
                break;
            case Act::DisableSelf:
                // Switches off the zone's own collider, after which further balls need not be
                // reported. The test therefore asks for at least one call and not for three.
                GetComponent<Collider>()->enabled(false);
                break;
            case Act::Relayer:
                other->gameObject()->layer(7);
                break;
            case Act::Reparent:
                other->transform()->SetParent(transform());
                break;
        }
    }
};

TEST_F(ContactsTest, AHandlerMayDestroyDisableRelayerOrReparentDuringACallback) {
    using Act = Vandal::Act;
    for (Act act : {Act::DestroyOther, Act::DestroyOtherNow, Act::DisableOtherCollider, Act::DisableSelf, Act::Relayer,
                    Act::Reparent}) {
        // Adds the number of the act to a failure message, since six cases share the same checks.
        SCOPED_TRACE(static_cast<int>(act));
        tw.world().NewScene("Vandals");
        GameObject* zone = Object("Zone", {0, 0, 0});
        Box(zone, {2, 2, 2}, true);
        auto* vandal = zone->AddComponent<Vandal>();
        vandal->act = act;
        ContactLog* zoneLog = Log(zone);
        // A Ref compares equal to null once its object is destroyed, which a raw pointer would not
        // do. The check at the end depends on this.
        std::vector<Ref<GameObject>> balls;
        for (int i = 0; i < 3; ++i) {
            // The balls start side by side at z = -0.5, 0 and 0.5 with the same x and speed, so
            // they reach the zone in the same step. The act on one ball then happens while the
            // others are still to be reported. With a radius of 0.2 they do not touch one another.
            GameObject* ball = Object("Ball" + std::to_string(i), {-1.5f, 0, -0.5f + 0.5f * i});
            Sphere(ball, 0.2f);
            Body(ball, 1, false, false)->velocity({3, 0, 0});
            Log(ball);
            balls.push_back(ball);
        }
        // At 3 units/s the balls travel 3.6 units, from x = -1.5 to 2.1, and so would leave the
        // far side of the zone at x = 1 too.
        Steps(60);
        EXPECT_GE(vandal->calls, 1);
        EXPECT_LE(zoneLog->Count("TriggerEnter"), 3);
        if (act == Act::DestroyOther || act == Act::DestroyOtherNow) {
            for (auto& b : balls) EXPECT_TRUE(b == nullptr);
        }
    }
}

// Throws from the enter callback, to show that the error stops at that one call and does not reach
// the step or the other handlers.
class Thrower : public Component {
public:
    void OnTriggerEnter(Collider*) override { throw std::runtime_error("boom"); }
};

TEST_F(ContactsTest, AnExceptionInAHandlerIsLoggedAndEndsOnlyThatCall) {
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    zone->AddComponent<Thrower>();
    ContactLog* log = Log(zone);
    GameObject* ball = Object("Ball", {0, 0, 0});
    Sphere(ball, 0.2f);
    Body(ball, 1, false, false);
    Steps(3);
    EXPECT_EQ(engine::Log::Errors("OnTriggerEnter failed: boom"), 1);
    // The log sits on the same object as the thrower and still hears the enter, followed by a stay
    // in each of the two remaining steps.
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
    EXPECT_EQ(log->Count("TriggerStay"), 2);
}

TEST_F(ContactsTest, HandlersOfDisabledComponentsAreCalledToo) {
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    ContactLog* log = Log(zone);
    // Disabled before the first step, so the enter below reaches a component that is already off.
    log->enabled(false);
    GameObject* ball = Object("Ball", {0, 0, 0});
    Sphere(ball, 0.2f);
    Body(ball, 1, false, false);
    Steps(1);
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
}

struct FastCase {
    const char* name;
    bool bulletTrigger;
    bool boneTrigger;
    const char* expected;
};

// GoogleTest finds this overload by the type's namespace and uses it to show the case by its name
// in failure messages.
void PrintTo(const FastCase& c, std::ostream* os) { *os << c.name; }

class FastBodies : public PhysicsScene, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBodies, ASmallFastBodyDoesNotPassThroughABoneUnnoticed) {
    const FastCase& c = GetParam();
    GameObject* bone = Object("Bone", {0, 1, 0});
    auto* capsule = bone->AddComponent<CapsuleCollider>();
    capsule->radius(0.05f);
    capsule->height(0.6f);
    capsule->isTrigger(c.boneTrigger);
    Body(bone, 1, true);
    // The stops are at x = -0.87, -0.37, 0.13 and so on. The radii of 0.05 and 0.02 touch only
    // within 0.07 of the bone's centre at 0, so no stop overlaps it and a check of the end
    // positions alone would miss the meeting.
    GameObject* bullet = Object("Bullet", {-0.87f, 1, 0});
    Sphere(bullet, 0.02f, c.bulletTrigger);
    Body(bullet, 0.05f, false, false)->velocity({25, 0, 0});
    ContactLog* log = Log(bullet);
    Steps(4);  // 0.5 units a step: the bone lies between two of the bullet's stops
    // Exactly one report: the crossing must be noticed, but not twice.
    EXPECT_EQ(log->Count(c.expected, "Bone"), 1) << c.name;
}

TEST_F(ContactsTest, AKinematicBulletMovedByItsTransformDoesNotPassThroughABoneUnnoticed) {
    GameObject* bone = Object("Bone", {0, 1, 0});
    auto* capsule = bone->AddComponent<CapsuleCollider>();
    capsule->radius(0.05f);
    capsule->height(0.6f);
    capsule->isTrigger(true);
    Body(bone, 1, true);
    GameObject* bullet = Object("Bullet", {-0.87f, 1, 0});
    Sphere(bullet, 0.02f, true);
    Body(bullet, 0.05f, true);
    ContactLog* log = Log(bullet);
    for (int i = 0; i < 4; ++i) {
        Steps(1);
        // Moves the bullet by 0.5, the same stride as a body at 25 units/s, but by writing its
        // place after each step. It has no velocity to foretell the path, so the crossing has to
        // be found from the old and the new place.
        bullet->transform()->position(bullet->transform()->position() + Vector3(0.5f, 0, 0));
    }
    EXPECT_EQ(log->Count("TriggerEnter", "Bone"), 1);
    bullet->transform()->position({-0.9f, 1, 0.5f});  // put back beside the bone
    Steps(1);
    bullet->transform()->position({30, 1, 0.5f});  // a jump, not a flight: nothing on the way counts
    Steps(2);
    EXPECT_EQ(log->Count("TriggerEnter", "Bone"), 1);
}

TEST_F(ContactsTest, ASweepMakesJointedBodiesMeetNoMoreThanBulletsStepDoes) {
    // The flyer's path crosses the post between two of its stops. Bullet's own step never pairs
    // jointed bodies, so a sweep must not either; without the joint the sweep finds the post.
    for (bool jointed : {false, true}) {
        // The stops at x = 0.5 and 1 are each 0.25 from the post, more than the 0.1 of both radii,
        // so only the path between them can meet it.
        GameObject* post = Object("Post", {0.75f, 1, 0});
        Sphere(post, 0.05f, true);
        Rigidbody* postBody = Body(post, 1, true);
        GameObject* flyer = Object("Flyer", {0, 1, 0});
        Sphere(flyer, 0.05f, true);
        Body(flyer, 1, true);
        if (jointed) flyer->AddComponent<CharacterJoint>()->connectedBody(postBody);
        ContactLog* log = Log(flyer);
        for (int i = 0; i < 4; ++i) {
            Steps(1);
            flyer->transform()->position(flyer->transform()->position() + Vector3(0.5f, 0, 0));
        }
        // The last move was written after the last step of the loop, so one more step is needed
        // for it to be seen.
        Steps(1);
        EXPECT_EQ(log->Count("TriggerEnter", "Post"), jointed ? 0 : 1) << (jointed ? "jointed" : "free");
        // Both objects are removed and a step is run before the next pass, so that the free pair
        // cannot meet the jointed one, which is built in the same place.
        DestroyImmediate(flyer);
        DestroyImmediate(post);
        Steps(1);
    }
}

TEST_F(ContactsTest, BodiesMovingTogetherDoNotSweepThroughEachOtherButStillThroughWhatStands) {
    // Leader and follower fly in a line 0.3 apart at 25 units/s: the leader's path covers the
    // follower's new place each step, yet they never pass each other. The thin wall they fly
    // through is met by both.
    GameObject* wall = Object("Wall", {1.2f, 1, 0});
    Box(wall, {0.02f, 1, 1}, true);
    struct Flyer {
        GameObject* go;
        ContactLog* log;
    };
    std::vector<Flyer> flyers;
    for (auto [name, x] : {std::pair{"Leader", 0.0f}, std::pair{"Follower", -0.3f}}) {
        GameObject* go = Object(name, {x, 1, 0});
        Sphere(go, 0.05f, true);
        Body(go, 1, true);
        // Each flyer is kept with its own log, because the checks at the end ask both sides.
        flyers.push_back({go, Log(go)});
    }
    for (int i = 0; i < 6; ++i) {
        Steps(1);
        // Both are moved between the same two steps. The leader goes from 0 to 0.5 while the
        // follower goes from -0.3 to 0.2, a place on the leader's path although the two stay 0.3
        // apart.
        for (Flyer& f : flyers) f.go->transform()->position(f.go->transform()->position() + Vector3(0.5f, 0, 0));
    }
    Steps(1);
    EXPECT_EQ(flyers[0].log->Count("TriggerEnter", "Follower"), 0);
    EXPECT_EQ(flyers[1].log->Count("TriggerEnter", "Leader"), 0);
    // The leader crosses the wall between its stops at 1 and 1.5, while the follower has a stop
    // right at 1.2. Both ways must give one enter.
    for (Flyer& f : flyers) EXPECT_EQ(f.log->Count("TriggerEnter", "Wall"), 1) << f.go->name();
}

INSTANTIATE_TEST_SUITE_P(Physics, FastBodies,
                         ::testing::Values(FastCase{"trigger bullet, trigger bone", true, true, "TriggerEnter"},
                                           FastCase{"solid bullet, trigger bone", false, true, "TriggerEnter"},
                                           FastCase{"solid bullet, solid bone", false, false, "CollisionEnter"}),
                         [](const auto& info) {
                             // The test's name is built from the two flags because the case's own
                             // name has spaces and a comma, which GoogleTest does not accept in
                             // test names.
                             return std::string(info.param.bulletTrigger ? "Trigger" : "Solid") + "BulletInto" +
                                    (info.param.boneTrigger ? "Trigger" : "Solid") + "Bone";
                         });

// One way in which a bullet and a wall that could not meet at the start come to be able to meet in
// flight, with the number of enters expected.
struct LateMeeting {
    const char* name;
    bool bulletTrigger;
    bool wallTrigger;
    bool made;   // true: the wall is made during the flight; false: it is there, on a layer the bullet ignores
    int layer;   // the wall's layer from the third step on
    int expected;
};

void PrintTo(const LateMeeting& c, std::ostream* os) { *os << c.name; }

class LateMeetings : public PhysicsScene, public ::testing::WithParamInterface<LateMeeting> {};

// A fast body is swept only where it could meet a trigger: what it could meet changes in flight.
TEST_P(LateMeetings, AFastBodyStillFindsAThinColliderItCouldNotMeetWhenItSetOff) {
    const LateMeeting& c = GetParam();
    // The bullet is on layer 3 and a wall that exists from the start is on layer 4, so at first
    // this pair is ignored.
    physics().IgnoreLayerCollision(3, 4, true);
    physics().IgnoreLayerCollision(3, 3, true);  // nothing but the wall is there to meet
    GameObject* bullet = Object("Bullet", {0.13f, 1, 0}, 3);
    Sphere(bullet, 0.02f, c.bulletTrigger);
    Body(bullet, 0.05f, false, false)->velocity({25, 0, 0});
    ContactLog* log = Log(bullet);
    // The wall is 0.02 thick and the bullet's radius is 0.02, so they touch only within 0.03 of x
    // = 3. The stops on either side are 0.37 and 0.13 away.
    auto makeWall = [&](int layer) {
        GameObject* wall = Object("Wall", {3, 1, 0}, layer);  // crossed between the stops at 2.63 and 3.13
        Box(wall, {0.02f, 1, 1}, c.wallTrigger);
        return wall;
    };
    GameObject* wall = c.made ? nullptr : makeWall(4);
    // Takes the bullet from 0.13 to 1.13, still well short of the wall, before the change is made.
    Steps(2);
    if (c.made)
        makeWall(c.layer);
    else
        wall->layer(c.layer);
    // Six more strides of 0.5 end at 4.13, with the crossing in the fourth.
    Steps(6);
    EXPECT_EQ(log->Count("TriggerEnter", "Wall"), c.expected) << c.name;
}

// The case that stays on the ignored layer expects no report. It shows that the others pass
// because of the change and not because the sweep disregards layers.
INSTANTIATE_TEST_SUITE_P(Physics, LateMeetings,
                         ::testing::Values(LateMeeting{"a trigger made in flight", false, true, true, 0, 1},
                                           LateMeeting{"a trigger moved to a layer it meets", false, true, false, 0, 1},
                                           LateMeeting{"a trigger left on a layer it ignores", false, true, false, 4, 0},
                                           LateMeeting{"a solid wall made in the path of a trigger", true, false,
                                                       true, 0, 1},
                                           LateMeeting{"a solid wall moved to a layer a trigger meets", true, false,
                                                       false, 0, 1}));

}  // namespace
}  // namespace physics_test
