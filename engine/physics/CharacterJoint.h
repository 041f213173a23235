#pragma once
// The ragdoll joint: holds a bone's anchor on its parent bone's connected anchor and limits the
// bone's twist about `axis` and its swings about `swingAxis` and the axis normal to both.
#include <memory>

#include "engine/core/GameObject.h"

class btConstraintSolver;
class btGeneric6DofSpring2Constraint;

namespace engine {

class PhysicsWorld;

/// The solver a physics world steps with: Bullet's sequential impulses, where every joint also
/// starts a step from the impulses it ended the last one with (Bullet does this for contacts
/// only). A figure's chain of joints then holds its weight from the first pass instead of
/// rebuilding it from nothing each step. Its reset() forgets them.
std::unique_ptr<btConstraintSolver> MakeJointSolver();
class Rigidbody;
void RegisterPhysicsTypes();

class CharacterJoint final : public Component {
public:
    /// The parent bone's body; null joins the bone to a fixed point of the world.
    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void connectedBody(Rigidbody* rb);
    /// Local (scaled) space of this object.
    const Vector3& anchor() const { return anchor_; }
    void anchor(const Vector3& a);
    /// Local (scaled) space of the connected body; used as set once the joint is built. Setting
    /// it turns the automatic connected anchor off.
    const Vector3& connectedAnchor() const { return connectedAnchor_; }
    void connectedAnchor(const Vector3& a);
    /// Degrees, measured from the pose the figure had when the joint was built.
    float lowTwistLimit() const { return lowTwistLimit_; }
    float highTwistLimit() const { return highTwistLimit_; }
    float swing1Limit() const { return swing1Limit_; }
    float swing2Limit() const { return swing2Limit_; }
    void SetLimits(float lowTwist, float highTwist, float swing1, float swing2);
    /// Degrees the twist axis has swung away from its built direction (0 while not built).
    float SwingAngle() const;
    /// Degrees the bone has turned about the twist axis from its built pose (0 while not built).
    float TwistAngle() const;

    CharacterJoint();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~CharacterJoint() override;

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();
    void UpdateFrames();
    /// Works out the connected anchor from the current pose until the joint is first built.
    void AutoConfigure();

    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_{0, 0, 0};
    Vector3 connectedAnchor_{0, 0, 0};
    Vector3 axis_{1, 0, 0};
    Vector3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20.0f;
    float highTwistLimit_ = 70.0f;
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
    bool enableCollision_ = false;
    /// Works out the connected anchor from the pose the figure is built in (off once one is set).
    bool autoConfigureConnectedAnchor_ = true;

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
    Rigidbody* builtA_ = nullptr;
    Rigidbody* builtB_ = nullptr;
    Quaternion frameA_{1, 0, 0, 0};  // joint frame in this body's space
    Quaternion frameB_{1, 0, 0, 0};  // the same frame in the connected body's space, at build
    Vector3 scaleA_{1, 1, 1};
    Vector3 scaleB_{1, 1, 1};
    uint32_t index_ = 0;
    bool restRecorded_ = false;
    bool dirty_ = true;
};

}  // namespace engine
