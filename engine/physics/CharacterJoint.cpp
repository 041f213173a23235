#include "engine/physics/CharacterJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::AutoConfigure() {
    if (!autoConfigureConnectedAnchor_ || restRecorded_) return;
    // Holds the pose the figure was built in: the anchor's world point, seen from the parent.
    Vector3 point = transform()->TransformPoint(anchor_);
    Rigidbody* b = connectedBody_.get();
    connectedAnchor_ = b ? b->transform()->InverseTransformPoint(point) : point;
}

void CharacterJoint::OnEnable() {
    AutoConfigure();
    World::Current().System<PhysicsWorld>().AddJoint(this);
}

void CharacterJoint::OnDisable() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
}

void CharacterJoint::connectedBody(Rigidbody* rb) {
    connectedBody_ = rb;
    restRecorded_ = false;
    AutoConfigure();
    dirty_ = true;
    if (world_) world_->MarkDirty(gameObject());
}

void CharacterJoint::anchor(const Vector3& a) {
    anchor_ = a;
    AutoConfigure();
    UpdateFrames();
}

void CharacterJoint::connectedAnchor(const Vector3& a) {
    autoConfigureConnectedAnchor_ = false;  // a value set by hand is kept
    connectedAnchor_ = a;
    UpdateFrames();
}

void CharacterJoint::SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
    lowTwistLimit_ = lowTwist;
    highTwistLimit_ = highTwist;
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    UpdateFrames();
}

void CharacterJoint::UpdateFrames() {
    if (!constraint_ || !builtA_) return;
    // Limits about the frame's axes: x the twist, y the bone's own length (swing 2), z the swing
    // axis (swing 1). Each swing is held on its own axis, so a narrow one (a knee's) stays put.
    // Bullet counts the twist the other way round from TwistAngle.
    constraint_->setAngularLowerLimit(btVector3(-highTwistLimit_, -swing2Limit_, -swing1Limit_) * Deg2Rad);
    constraint_->setAngularUpperLimit(btVector3(-lowTwistLimit_, swing2Limit_, swing1Limit_) * Deg2Rad);
    // Anchors are in the objects' scaled local spaces; Bullet's frames are in unscaled body space.
    // Bullet's bodies sit at the centres of mass, Offset() away from the objects' origins.
    Vector3 originA = anchor_ * Abs(WorldPose(builtA_->transform()).scale) - builtA_->Offset();
    Vector3 originB =
        builtB_ ? connectedAnchor_ * Abs(WorldPose(builtB_->transform()).scale) - builtB_->Offset() : connectedAnchor_;
    // Bullet's side A is the parent (or the world), side B this bone.
    constraint_->setFrames(btTransform(ToBt(frameB_), ToBt(originB)), btTransform(ToBt(frameA_), ToBt(originA)));
    builtA_->WakeUp();
    if (builtB_) builtB_->WakeUp();
}

namespace {
/// World rotations of the joint frame on both sides.
bool FrameRotations(const Rigidbody* a, const Rigidbody* b, const Quaternion& fa, const Quaternion& fb, Quaternion& qa,
                    Quaternion& qb) {
    if (!a) return false;
    qa = a->rotation() * fa;
    qb = (b ? b->rotation() : kIdentity) * fb;
    return true;
}
}  // namespace

float CharacterJoint::SwingAngle() const {
    Quaternion qa, qb;
    if (!constraint_ || !FrameRotations(builtA_, builtB_, frameA_, frameB_, qa, qb)) return 0;
    return Angle(qa * kRight, qb * kRight);
}

float CharacterJoint::TwistAngle() const {
    Quaternion qa, qb;
    if (!constraint_ || !FrameRotations(builtA_, builtB_, frameA_, frameB_, qa, qb)) return 0;
    // The twist part of the relative rotation: its component about the frame's x axis.
    Quaternion rel = glm::inverse(qb) * qa;
    Quaternion twist = glm::normalize(Quaternion(rel.w, rel.x, 0, 0));
    float deg = 2.0f * std::atan2(twist.x, twist.w) * Rad2Deg;
    if (deg > 180) deg -= 360;
    if (deg < -180) deg += 360;
    return deg;
}

}  // namespace engine
