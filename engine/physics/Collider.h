#pragma once
// Colliders: the shapes of the physics world. A Rigidbody owns every enabled collider on its object
// and on the objects below it, down to the next Rigidbody: they move with it as one compound
// (Bullet's compound shape; a single collider on the body's object is the body's shape itself,
// whose centre is the centre of mass) and never touch each other. Triggers among them follow the
// body as objects of their own. A collider with no body above it is static and follows its
// transform when that is moved. Shapes scale with the object's world scale, resized in place.
// Changes take effect before the next step or query. A compound collides on its body's layer.
// Contact callbacks go to the other components of the objects touched: colliders, bodies and
// joints are never sent them, so a handler lives in a component of its own.
#include <memory>

#include "engine/core/GameObject.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
class Collider;
void RegisterPhysicsTypes();
namespace physics_detail {
/// The body the collider is a part of as the physics world has built it; null for a static one.
Rigidbody* BuiltBodyOf(const Collider* c);
bool IsController(const Collider* c);
}  // namespace physics_detail

class Collider : public Component {
public:
    /// A trigger reports overlaps and blocks nothing.
    bool isTrigger() const { return isTrigger_; }
    void isTrigger(bool t);
    /// Offset of the shape from the object's origin, in the object's local (scaled) space.
    const Vector3& center() const { return center_; }
    void center(const Vector3& c);
    /// The rigid body this collider moves with; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    /// The point of the collider nearest to `position` (world); `position` itself when inside.
    Vector3 ClosestPoint(const Vector3& position) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Collider() override;

protected:
    Collider();
    /// The shape at this world scale (absolute values), centred on the shape's own origin.
    virtual btCollisionShape* MakeShape(const Vector3& scale) const = 0;
    /// The nearest point of the shape to `p`; both in the shape's frame, world units.
    virtual Vector3 ClosestPointInShape(const Vector3& p, const Vector3& scale) const = 0;
    /// Resizes a shape MakeShape made to this world scale, in place; false when it cannot (the
    /// shape is of another kind).
    virtual bool FitShape(btCollisionShape& shape, const Vector3& scale) const = 0;
    /// Rebuilds the shape at the next physics update (a size changed).
    void ShapeChanged();

    bool isTrigger_ = false;
    Vector3 center_{0, 0, 0};

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class CharacterController;
    friend void RegisterPhysicsTypes();
    friend Rigidbody* physics_detail::BuiltBodyOf(const Collider* c);
    friend bool physics_detail::IsController(const Collider* c);
    /// Makes (or resizes) shape_ and offset_ for this world scale.
    void BuildShape(const Vector3& scale);

    // Owned by the physics world's bookkeeping while the collider is live.
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCollisionShape> shape_;
    // Where the shape (and a driven body's centre of mass) sits from the object's origin: centre
    // times world scale, in the object's rotated frame.
    Vector3 offset_{0, 0, 0};
    std::unique_ptr<btCollisionObject> static_;  // a static collider's object, or a body's trigger's
    btCollisionObject* object_ = nullptr;        // static_ or the rigid body's Bullet body
    Rigidbody* body_ = nullptr;                  // the rigid body owning this collider, if any
    // Under a body: the object's pose in the body object's rotated frame (world units), and the
    // part index in the body's compound (-1 when the collider is not a part of one).
    Vector3 relPosition_{0, 0, 0};
    Quaternion relRotation_{1, 0, 0, 0};
    int child_ = -1;
    Vector3 shapeScale_{1, 1, 1};
    Vector3 lastPosition_{0, 0, 0};
    Quaternion lastRotation_{1, 0, 0, 0};
    int layer_ = 0;
    uint32_t index_ = 0;
    bool inWorld_ = false;
    bool shapeDirty_ = true;
    bool controller_ = false;  // a CharacterController: never part of a body, stays upright
    bool watching_ = false;  // static, or a part of a sleeping body: its transform's moves are listed
};

/// A box of `size` (local units) around `center`.
class BoxCollider : public Collider {
public:
    const Vector3& size() const { return size_; }
    void size(const Vector3& s);

protected:
    btCollisionShape* MakeShape(const Vector3& scale) const override;
    bool FitShape(btCollisionShape& shape, const Vector3& scale) const override;
    Vector3 ClosestPointInShape(const Vector3& p, const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    Vector3 size_{1, 1, 1};
};

/// A sphere; scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float r);

protected:
    btCollisionShape* MakeShape(const Vector3& scale) const override;
    bool FitShape(btCollisionShape& shape, const Vector3& scale) const override;
    Vector3 ClosestPointInShape(const Vector3& p, const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    float radius_ = 0.5f;
};

/// A capsule along a local axis (direction 0 = x, 1 = y, 2 = z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void radius(float r);
    float height() const { return height_; }
    void height(float h);
    int direction() const { return direction_; }
    void direction(int axis);

protected:
    btCollisionShape* MakeShape(const Vector3& scale) const override;
    bool FitShape(btCollisionShape& shape, const Vector3& scale) const override;
    Vector3 ClosestPointInShape(const Vector3& p, const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace engine
