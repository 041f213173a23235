#pragma once
// Inside the physics module only: conversions between our math types and Bullet's, and the
// world pose of a node worked out without matrices (the hot path of every step).
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"

namespace engine {
class Collider;
}

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

struct Pose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    int depth = 0;
};

/// The node's world pose as the transform caches it, and its depth in the hierarchy.
inline Pose WorldPose(const Transform* t) {
    Pose p{t->position(), t->rotation(), t->lossyScale(), 0};
    for (const Transform* up = t->parent(); up; up = up->parent()) ++p.depth;
    return p;
}

/// Sets the node's local pose so that its world pose becomes (position, rotation).
inline void SetWorldPose(Transform* t, const Vector3& position, const Quaternion& rotation) {
    const Transform* parent = t->parent();
    if (!parent) {
        t->localPosition(position);
        t->localRotation(rotation);
        return;
    }
    Pose up = WorldPose(parent);
    Quaternion inv = glm::inverse(up.rotation);
    Vector3 local = inv * (position - up.position);
    t->localPosition(Vector3(up.scale.x != 0 ? local.x / up.scale.x : 0, up.scale.y != 0 ? local.y / up.scale.y : 0,
                             up.scale.z != 0 ? local.z / up.scale.z : 0));
    t->localRotation(glm::normalize(inv * rotation));
}

inline bool Moved(const Vector3& a, const Vector3& b) { return glm::length2(a - b) > 1e-10f; }
// The engine's own rotation equality: a pose written back and read through the hierarchy
// again differs by rounding, which must not count as a move (it would wake the body).
inline bool Turned(const Quaternion& a, const Quaternion& b) { return !Equal(a, b); }
inline Vector3 Abs(const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

/// The object's role bits kept in a Bullet object's second user index.
enum Role : int { kHasBody = 1, kDynamic = 2, kTrigger = 4, kController = 8 };

inline Collider* ColliderOf(const btCollisionObject* o) { return static_cast<Collider*>(o->getUserPointer()); }
/// The collider of one part of a Bullet object: `child` is the part index Bullet reports with a
/// touch or a hit (a compound body's child; -1 or anything else for a single shape).
inline Collider* ColliderOf(const btCollisionObject* o, int child) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(s);
        if (child >= 0 && child < compound->getNumChildShapes())
            return static_cast<Collider*>(compound->getChildShape(child)->getUserPointer());
    }
    return ColliderOf(o);
}
/// True when the Bullet object belongs to `root` or to an object below it: a rigid body through
/// its body's object, anything else through its collider's object. With `child` >= 0 the part of
/// a compound body is asked about instead.
bool OwnedBy(const btCollisionObject* o, int child, const GameObject* root);
/// Resizes a capsule made along `axis` to radius `r` and half its straight part; false when the
/// shape is not such a capsule.
bool FitCapsule(btCollisionShape& shape, int axis, float r, float halfLine);

using LayerMatrix = std::array<uint32_t, 32>;

inline bool LayersMeet(const LayerMatrix& m, int a, int b) { return (m[a & 31] >> (b & 31)) & 1u; }

/// "Type on 'object'", as the engine names a component in its error lines.
inline std::string Describe(const Component* c) {
    std::string type = c->typeName();
    if (type.empty()) type = "component";
    return type + " on '" + c->gameObject()->name() + "'";
}

}  // namespace engine::physics_detail
