#pragma once
// A walking capsule that moves only through Move: it sweeps through the world, slides along
// solid colliders, climbs steps up to stepOffset, passes through triggers, applies no gravity.
// It is a collider for rays and triggers; while disabled it neither moves nor blocks.
#include "engine/physics/Collider.h"

namespace engine {

class CharacterController final : public Collider {
public:
    enum CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };

    /// Sweeps by `motion` (world units, not scaled by time); returns where it touched.
    int Move(const Vector3& motion);
    CharacterController() { controller_ = true; }
    /// Touched the ground during its last Move.
    bool isGrounded() const { return (flags_ & Below) != 0; }
    int collisionFlags() const { return flags_; }
    /// Motion of the last Move divided by the frame's delta time.
    Vector3 velocity() const { return velocity_; }

    float radius() const { return radius_; }
    void radius(float r);
    float height() const { return height_; }
    void height(float h);
    float stepOffset() const { return stepOffset_; }
    void stepOffset(float s) { stepOffset_ = s; }
    /// Degrees; steeper surfaces are walls.
    float slopeLimit() const { return slopeLimit_; }
    void slopeLimit(float d) { slopeLimit_ = d; }
    float skinWidth() const { return skinWidth_; }
    void skinWidth(float s) { skinWidth_ = s; }

protected:
    btCollisionShape* MakeShape(const Vector3& scale) const override;
    bool FitShape(btCollisionShape& shape, const Vector3& scale) const override;
    Vector3 ClosestPointInShape(const Vector3& p, const Vector3& scale) const override;

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();

    float radius_ = 0.5f;
    float height_ = 2.0f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.02f;
    int flags_ = None;
    Vector3 velocity_{0, 0, 0};
};

}  // namespace engine
