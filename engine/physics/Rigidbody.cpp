#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

namespace {
btEmptyShape& NoShape() {
    static btEmptyShape shape;
    return shape;
}
constexpr float kMinMass = 1e-7f;
/// The least of a jointed body's principal moments, as a share of its largest.
constexpr float kJointedInertiaFloor = 0.5f;
// Below these speeds (world units and radians per second) for the world's sleep delay a body
// may sleep. A ragdoll's bones tremble at their joint limits and against the ground long after
// the figure has come down; only sleep stills them, so jointed bodies sleep at far higher speeds
// (those of Bullet's own ragdoll example) than loose ones.
constexpr float kSleepSpeed = 0.2f, kSleepTurn = 0.3f;
constexpr float kJointedSleepSpeed = 0.8f, kJointedSleepTurn = 2.5f;
constexpr size_t kUsualParts = 4;
}  // namespace

// A body's parts are first listed when it first goes into the world, which for a pooled pellet or
// a ragdoll's bone is in play: room for the usual few is made with the object.
Rigidbody::Rigidbody() { owned_.reserve(kUsualParts); }

Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(this);
}

Vector3 Rigidbody::StepMotion() const {
    if (!body_) return Vector3(0);
    return physics_detail::FromBt(body_->getWorldTransform().getOrigin()) - stepStart_;
}

btRigidBody& Rigidbody::Body() const {
    if (!body_) {
        btRigidBody::btRigidBodyConstructionInfo info(std::max(mass_, kMinMass), nullptr, &NoShape());
        body_ = std::make_unique<btRigidBody>(info);
        body_->setUserPointer(nullptr);
        body_->setSleepingThresholds(kSleepSpeed, kSleepTurn);
    }
    return *body_;
}

void Rigidbody::Awake() { Body(); }

void Rigidbody::OnEnable() { World::Current().System<PhysicsWorld>().AddBody(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::ApplyMassAndFlags() {
    btRigidBody& b = Body();
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (primary_ && primary_->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    if (isKinematic_) {
        b.setMassProps(0, btVector3(0, 0, 0));
    } else {
        float m = std::max(mass_, kMinMass);
        btVector3 inertia(0, 0, 0);
        b.getCollisionShape()->calculateLocalInertia(m, inertia);
        if (joints_ > 0) {
            // A jointed limb turns about its own length with a sliver of the inertia it has across
            // it: the solver's least push at a joint limit spins it, and a ragdoll never comes to
            // rest. Rounding the inertia out keeps the pose and stills the limbs.
            btScalar floor = kJointedInertiaFloor * inertia[inertia.maxAxis()];
            inertia.setMax(btVector3(floor, floor, floor));
        }
        b.setMassProps(m, inertia);
    }
    b.updateInertiaTensor();
    bool gravity = useGravity_ && !isKinematic_;
    b.setFlags(gravity ? b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(gravity && world_ ? ToBt(world_->gravity()) : btVector3(0, 0, 0));
    // Bullet's damping is a different rule, clamped to [0, 1]: drag is applied by ApplyDrag.
    b.setDamping(0, 0);
    ApplySleepThresholds();
    // Bullet's own sweep keeps fast solid bodies from passing through solid colliders.
    bool ccd = !isKinematic_ && ccdRadius_ > 0;
    b.setCcdMotionThreshold(ccd ? ccdRadius_ : 0);
    b.setCcdSweptSphereRadius(ccd ? ccdRadius_ * 0.9f : 0);
}

void Rigidbody::JointsChanged(int delta) {
    bool before = joints_ > 0;
    joints_ += delta;
    if ((joints_ > 0) != before && inWorld_ && !isKinematic_) ApplyMassAndFlags();
}

void Rigidbody::mass(float m) {
    mass_ = std::max(m, kMinMass);
    if (inWorld_ && !isKinematic_)
        ApplyMassAndFlags();
    else if (!inWorld_) {
        // Keeps impulses right before the body joins the world.
        Body().setMassProps(mass_, Body().getLocalInertia());
    }
}

void Rigidbody::isKinematic(bool k) {
    if (isKinematic_ == k) return;
    isKinematic_ = k;
    if (!k) {
        // A body let go by its animation starts at rest; pushes come as impulses after this.
        Body().setLinearVelocity(btVector3(0, 0, 0));
        Body().setAngularVelocity(btVector3(0, 0, 0));
    }
    // Bullet keeps kinematic and dynamic bodies on different lists: the body goes out and back in.
    if (world_) world_->MarkDirty(gameObject());
}

void Rigidbody::useGravity(bool g) {
    useGravity_ = g;
    if (inWorld_) {
        ApplyMassAndFlags();
        Body().activate(true);
    }
}

void Rigidbody::drag(float d) { drag_ = std::max(d, 0.0f); }

void Rigidbody::angularDrag(float d) { angularDrag_ = std::max(d, 0.0f); }

void Rigidbody::ApplySleepThresholds() {
    if (joints_ > 0)
        Body().setSleepingThresholds(kJointedSleepSpeed, kJointedSleepTurn);
    else
        Body().setSleepingThresholds(kSleepSpeed, kSleepTurn);
}

void Rigidbody::ApplyDrag(float dt) {
    if (!inWorld_ || isKinematic_ || !body_->isActive()) return;
    btRigidBody& b = *body_;
    // Data may hold a negative drag; it damps nothing rather than speeding the body up.
    if (drag_ > 0) b.setLinearVelocity(b.getLinearVelocity() * (1.0f / (1.0f + drag_ * dt)));
    if (angularDrag_ > 0) b.setAngularVelocity(b.getAngularVelocity() * (1.0f / (1.0f + angularDrag_ * dt)));
}

Vector3 Rigidbody::velocity() const { return FromBt(Body().getLinearVelocity()); }

void Rigidbody::velocity(const Vector3& v) {
    Body().setLinearVelocity(ToBt(v));
    Body().activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return FromBt(Body().getAngularVelocity()); }

void Rigidbody::angularVelocity(const Vector3& w) {
    Body().setAngularVelocity(ToBt(w));
    Body().activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& b = Body();
    float m = std::max(mass_, kMinMass);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            b.setLinearVelocity(b.getLinearVelocity() + ToBt(force / m));
            break;
        case ForceMode::VelocityChange:
            b.setLinearVelocity(b.getLinearVelocity() + ToBt(force));
            break;
    }
    b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& b = Body();
    float m = std::max(mass_, kMinMass);
    btVector3 arm = ToBt(position) - b.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(ToBt(force), arm);
            break;
        case ForceMode::Acceleration:
            b.applyForce(ToBt(force * m), arm);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(ToBt(force), arm);
            break;
        case ForceMode::VelocityChange:
            b.applyImpulse(ToBt(force * m), arm);
            break;
    }
    b.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody& b = Body();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        b.applyTorque(ToBt(torque));
    else
        b.applyTorqueImpulse(ToBt(torque));
    b.activate(true);
}

void Rigidbody::MovePosition(const Vector3& p) {
    transform()->position(p);
    if (!inWorld_ || isKinematic_) return;  // a kinematic body moves there during the next step
    btTransform t = Body().getWorldTransform();
    t.setOrigin(ToBt(p + FromBt(t.getRotation()) * Offset()));
    Body().setWorldTransform(t);
    Body().setInterpolationWorldTransform(t);
    Body().activate(true);
    lastPosition_ = transform()->position();
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    transform()->rotation(q);
    if (!inWorld_ || isKinematic_) return;
    btTransform t = Body().getWorldTransform();
    Vector3 origin = FromBt(t.getOrigin()) - FromBt(t.getRotation()) * Offset();
    t.setRotation(ToBt(glm::normalize(q)));
    t.setOrigin(ToBt(origin + glm::normalize(q) * Offset()));
    Body().setWorldTransform(t);
    Body().setInterpolationWorldTransform(t);
    Body().activate(true);
    lastRotation_ = transform()->rotation();
}

Vector3 Rigidbody::position() const {
    if (!inWorld_) return transform()->position();
    const btTransform& t = Body().getWorldTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * Offset();
}

Quaternion Rigidbody::rotation() const {
    return inWorld_ ? FromBt(Body().getWorldTransform().getRotation()) : transform()->rotation();
}

bool Rigidbody::IsSleeping() const { return inWorld_ && Body().getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() { Body().activate(true); }

}  // namespace engine
