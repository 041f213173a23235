/*
 * Turns a collider's size, centre and world scale into a Bullet shape, and answers nearest-point
 * and ownership questions about it. Setters store the value and call ShapeChanged, which flags the
 * shape and notifies the physics world; BuildShape then resizes the existing shape through
 * FitShape or falls back to MakeShape. Enabling registers the collider with the current World's
 * PhysicsWorld, and world_ is the way back out on disable, destroy and deletion.
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {
float MaxOf(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
float MinOf(const Vector3& v) { return std::min(v.x, std::min(v.y, v.z)); }
constexpr float kTiny = 1e-4f;  // smallest shape dimension Bullet gets (world units)

// Made and resized shapes take their sizes from here, so that a resized shape is the shape
// that would be made anew.
Vector3 BoxHalf(const Vector3& size, const Vector3& scale) {
    // Abs lets a negative size still give a solid box, and the floor keeps a flat one valid: size
    // (2, 0, 1) at scale 1 gives half extents (1, 0.0001, 0.5).
    return glm::max(Abs(size * scale) * 0.5f, Vector3(kTiny));
}
// Bullet's margin sits inside the box; small boxes need a thinner one.
float BoxMargin(const Vector3& half) { return std::min(0.04f, 0.2f * MinOf(half)); }
// A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale (1, 3, 2) becomes 1.5.
float SphereRadius(float radius, const Vector3& scale) { return std::max(kTiny, std::fabs(radius) * MaxOf(scale)); }
}  // namespace

// --- Collider ------------------------------------------------------------------------------

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::isTrigger(bool t) {
    if (isTrigger_ == t) return;
    // Only the object is marked dirty; the shape has the same size either way, so shapeDirty_
    // stays as it was.
    isTrigger_ = t;
    if (world_) world_->MarkDirty(gameObject());
}

void Collider::center(const Vector3& c) {
    center_ = c;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Set even without a world, so a size changed while the collider is outside one is still known
    // when it enters.
    shapeDirty_ = true;
    if (world_) world_->MarkDirty(gameObject());
}

Rigidbody* Collider::attachedRigidbody() const {
    // Between a change and the next step the owner is the one the rebuild will find.
    if (world_ && world_->rebuildPending())
        return controller_ ? nullptr : world_->OwnerOf(gameObject());
    // The owner stored by the last rebuild, valid as long as no rebuild is pending.
    return body_;
}

void Collider::OnEnable() { World::Current().System<PhysicsWorld>().AddCollider(this); }

void Collider::OnDisable() {
    // Uses the stored world_, not World::Current(), so removal goes to the world this collider
    // belongs to even if another has become current.
    if (world_) world_->RemoveCollider(this);
}

void Collider::OnDestroy() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::BuildShape(const Vector3& scale) {
    // Resizing keeps the shape a compound or a contact cache refers to; only a new kind is new.
    if (!shape_ || !FitShape(*shape_, scale)) shape_.reset(MakeShape(scale));
    // Needed after both paths, since a shape fresh from MakeShape carries no link to its collider.
    shape_->setUserPointer(this);
    offset_ = center_ * scale;
    shapeScale_ = scale;
    shapeDirty_ = false;
}

// Moves the point into the shape's unrotated frame, lets the subclass find the nearest point
// there, and carries the result back to world space.
Vector3 Collider::ClosestPoint(const Vector3& position) const {
    // The shape's frame: the physics pose while in the world, the transform's otherwise.
    Pose pose = WorldPose(transform());
    Vector3 scale = Abs(pose.scale);
    // The centre is scaled before it is rotated, the same offset that BuildShape stores in
    // offset_.
    Vector3 origin = pose.position + pose.rotation * (center_ * scale);
    Quaternion turn = pose.rotation;
    if (object_ && inWorld_) {
        btTransform t = object_->getWorldTransform();
        const btCollisionShape* whole = object_->getCollisionShape();
        // A compound's own transform is that of the whole body, so the part's transform must be
        // added to reach this collider's shape.
        if (child_ >= 0 && whole->isCompound())
            t = t * static_cast<const btCompoundShape*>(whole)->getChildTransform(child_);
        origin = FromBt(t.getOrigin());
        turn = FromBt(t.getRotation());
    }
    // A controller stays upright, so its object's rotation must not tilt the capsule measured
    // here.
    if (controller_) turn = kIdentity;
    Quaternion inv = glm::inverse(turn);
    Vector3 local = inv * (position - origin);
    return origin + turn * ClosestPointInShape(local, scale);
}

// --- BoxCollider ---------------------------------------------------------------------------

void BoxCollider::size(const Vector3& s) {
    size_ = s;
    ShapeChanged();
}

btCollisionShape* BoxCollider::MakeShape(const Vector3& scale) const {
    Vector3 half = BoxHalf(size_, scale);
    auto* box = new btBoxShape(ToBt(half));
    // The margin is a fifth of the thinnest half extent, capped: 0.1 gives 0.02, and from 0.2
    // upwards it is 0.04.
    box->setMargin(BoxMargin(half));
    return box;
}

bool BoxCollider::FitShape(btCollisionShape& shape, const Vector3& scale) const {
    // The kind must be checked before the static_cast; false makes BuildShape replace the shape.
    if (shape.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    auto& box = static_cast<btBoxShape&>(shape);
    // Bullet stores half extents less the margin, so the margin still set on the shape is
    // subtracted first.
    Vector3 half = BoxHalf(size_, scale);
    // Bullet keeps the box's outer size when the margin changes.
    box.setImplicitShapeDimensions(ToBt(half) - btVector3(box.getMargin(), box.getMargin(), box.getMargin()));
    // Must follow the resize: with an old margin of 0.04 and a half extent of 0.1, 0.06 is stored,
    // and the new margin of 0.02 turns that into 0.08, still 0.1 outside.
    box.setMargin(BoxMargin(half));
    return true;
}

Vector3 BoxCollider::ClosestPointInShape(const Vector3& p, const Vector3& scale) const {
    // Abs keeps the lower clamp bound below the upper one when the size is negative.
    Vector3 half = Abs(size_ * scale) * 0.5f;
    return glm::clamp(p, -half, half);
}

// --- SphereCollider ------------------------------------------------------------------------

void SphereCollider::radius(float r) {
    radius_ = r;
    ShapeChanged();
}

btCollisionShape* SphereCollider::MakeShape(const Vector3& scale) const {
    return new btSphereShape(SphereRadius(radius_, scale));
}

bool SphereCollider::FitShape(btCollisionShape& shape, const Vector3& scale) const {
    if (shape.getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
    static_cast<btSphereShape&>(shape).setUnscaledRadius(SphereRadius(radius_, scale));
    return true;
}

Vector3 SphereCollider::ClosestPointInShape(const Vector3& p, const Vector3& scale) const {
    float r = std::fabs(radius_) * MaxOf(scale);
    float d = Magnitude(p);
    // A point at the centre has d = 0 and takes the first branch, so there is no division by zero.
    return d <= r ? p : p / d * r;
}

// --- CapsuleCollider -----------------------------------------------------------------------

void CapsuleCollider::radius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::height(float h) {
    height_ = h;
    ShapeChanged();
}

void CapsuleCollider::direction(int axis) {
    // The axis later indexes vector components, so it must stay within 0..2.
    direction_ = Clamp(axis, 0, 2);
    ShapeChanged();
}

namespace {
/// Radius and half the straight part of a capsule along `axis` at this scale.
void CapsuleSize(float radius, float height, int axis, const Vector3& scale, float& r, float& halfLine) {
    // Example: radius 0.5, height 2, axis 1, scale (1, 3, 2) gives along = 3 and across = 2, so r
    // = 1 and halfLine = 3 - 1 = 2.
    float along = scale[axis];
    float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    r = std::max(kTiny, std::fabs(radius) * across);
    // A height shorter than both caps leaves no straight part, and the capsule becomes a sphere of
    // radius r.
    halfLine = std::max(0.0f, std::fabs(height) * along * 0.5f - r);
}

// Finds the nearest point on the capsule's middle line, then goes at most r from it towards p.
Vector3 ClosestOnCapsule(const Vector3& p, int axis, float r, float halfLine) {
    Vector3 onLine(0);
    onLine[axis] = Clamp(p[axis], -halfLine, halfLine);
    Vector3 d = p - onLine;
    float len = Magnitude(d);
    return len <= r ? p : onLine + d / len * r;
}
}  // namespace

bool physics_detail::FitCapsule(btCollisionShape& shape, int axis, float r, float halfLine) {
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
    auto& capsule = static_cast<btCapsuleShape&>(shape);
    // Bullet fixes the axis when the capsule is made, so a changed direction needs a new shape.
    if (capsule.getUpAxis() != axis) return false;
    // Bullet keeps the radius in the two cross axes and half the straight length in the capsule's
    // own axis.
    btVector3 dims(r, r, r);
    dims[axis] = halfLine;
    capsule.setImplicitShapeDimensions(dims);
    // A capsule's margin is its radius; its own setMargin leaves it alone.
    capsule.btConvexInternalShape::setMargin(r);
    return true;
}

btCollisionShape* CapsuleCollider::MakeShape(const Vector3& scale) const {
    float r, halfLine;
    CapsuleSize(radius_, height_, direction_, scale, r, halfLine);
    // Bullet's height leaves out the caps, hence twice halfLine rather than height_.
    if (direction_ == 0) return new btCapsuleShapeX(r, 2 * halfLine);
    if (direction_ == 2) return new btCapsuleShapeZ(r, 2 * halfLine);
    return new btCapsuleShape(r, 2 * halfLine);
}

bool CapsuleCollider::FitShape(btCollisionShape& shape, const Vector3& scale) const {
    float r, halfLine;
    CapsuleSize(radius_, height_, direction_, scale, r, halfLine);
    return FitCapsule(shape, direction_, r, halfLine);
}

Vector3 CapsuleCollider::ClosestPointInShape(const Vector3& p, const Vector3& scale) const {
    float r, halfLine;
    CapsuleSize(radius_, height_, direction_, scale, r, halfLine);
    return ClosestOnCapsule(p, direction_, r, halfLine);
}

// --- ownership -----------------------------------------------------------------------------

bool physics_detail::OwnedBy(const btCollisionObject* o, int child, const GameObject* root) {
    Collider* c = ColliderOf(o, child);
    if (!c) return false;
    const GameObject* go = c->gameObject();
    // With no part index, a rigid body's collider stands for the whole body, so the search starts
    // at the body's object. With an index it starts at the part's own object.
    if (child < 0 && btRigidBody::upcast(o) && c->attachedRigidbody()) go = c->attachedRigidbody()->gameObject();
    // Starts at the object itself, so a root owns its own colliders as well as those below it.
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (t->gameObject() == root) return true;
    return false;
}

}  // namespace engine
