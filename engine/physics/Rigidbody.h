#pragma once
// A rigid body: the object's colliders move with it under forces and gravity (dynamic), or it
// follows its transform and pushes what it meets (kinematic). Dynamic bodies write their world
// pose back to the transform after every physics step, also below a parent.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

class btCompoundShape;
class btRigidBody;

namespace engine {

class Collider;
class CharacterJoint;
class PhysicsWorld;
void RegisterPhysicsTypes();

class Rigidbody final : public Component {
public:
    /// Kilograms; usually 1. Never below 1e-7.
    float mass() const { return mass_; }
    void mass(float m);
    /// Kinematic bodies ignore forces, gravity and collision response and follow the transform.
    bool isKinematic() const { return isKinematic_; }
    void isKinematic(bool k);
    bool useGravity() const { return useGravity_; }
    void useGravity(bool g);
    /// Per second, any value >= 0 (0 for none): each step velocity x 1 / (1 + drag x step).
    float drag() const { return drag_; }
    void drag(float d);
    /// Per second, any value >= 0; as drag, for the angular velocity. Usually 0.05.
    float angularDrag() const { return angularDrag_; }
    void angularDrag(float d);

    /// World units per second.
    Vector3 velocity() const;
    void velocity(const Vector3& v);
    /// Radians per second about the world axes.
    Vector3 angularVelocity() const;
    void angularVelocity(const Vector3& w);

    /// Force and Acceleration act over the next physics step (dv = F x step / m); Impulse and
    /// VelocityChange change the velocity at once (dv = J / m). Ignored by kinematic bodies.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// As AddForce, applied at a world point, so it also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// Moves the body (and its transform) to a world position at once.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    /// The body's world pose as the physics world has it.
    Vector3 position() const;
    Quaternion rotation() const;
    bool IsSleeping() const;
    /// How far the centre of mass moved in the last physics step (world units).
    Vector3 StepMotion() const;
    void WakeUp();

    Rigidbody();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class CharacterJoint;
    friend void RegisterPhysicsTypes();
    btRigidBody& Body() const;  // made on first use
    /// The centre of mass from the object's origin (a single collider's centre, or the middle of
    /// a compound's parts weighed by their volume), world units in the object's rotated frame.
    Vector3 Offset() const { return centre_; }
    void ApplyMassAndFlags();
    /// The drag rule on an awake dynamic body, once before each Bullet step of `dt` seconds.
    void ApplyDrag(float dt);
    /// Jointed bodies (ragdoll bones) may sleep at higher speeds than loose ones.
    void ApplySleepThresholds();
    /// A joint was built (+1) or dropped (-1) on this body.
    void JointsChanged(int delta);

    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;

    // Bookkeeping of the physics world while the body is live.
    mutable std::unique_ptr<btRigidBody> body_;
    PhysicsWorld* world_ = nullptr;
    Collider* primary_ = nullptr;    // the body's single collider, or its compound's first part
    std::vector<Collider*> owned_;   // every collider the body owns, triggers included
    std::unique_ptr<btCompoundShape> compound_;  // made when first needed, kept for rebuilds
    Vector3 centre_{0, 0, 0};        // see Offset
    int group_ = 0;                  // marks the Bullet objects of this body: they never meet
    bool compoundInUse_ = false;     // the body's shape is compound_ (else primary_'s own)
    Vector3 lastPosition_{0, 0, 0};
    Quaternion lastRotation_{1, 0, 0, 0};
    Vector3 stepStart_{0, 0, 0};  // centre of mass before the step, for sweeps
    Vector3 velocityBeforeStep_{0, 0, 0};
    float ccdRadius_ = 0;  // half the smallest extent of the shape
    int depth_ = 0;        // hierarchy depth: parents write back first
    int joints_ = 0;       // built joints on either side
    uint32_t index_ = 0;
    bool inWorld_ = false;
    bool watching_ = false;  // asleep in the world: its transform's moves are listed
    bool moved_ = true;      // while watched: its transform or a part's was written to
};

}  // namespace engine
