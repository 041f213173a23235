/*
 * Describes the physics components to the type registry, tying each field's name to the member
 * that stores it and, for numbers, to a range. Fields common to all colliders are listed once on
 * Collider, and the shapes and the character controller name it as their base. The registry is
 * handed the members themselves and not the setters, so the clamping and ShapeChanged calls in the
 * setters are no part of a registration.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Registry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// The collider members are private and reachable because their classes name this function a
// friend; a new collider class with private fields needs the same.
void RegisterPhysicsTypes() {
    Types::Add<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass_, Range::Above(0, 1e6))
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("drag", &Rigidbody::drag_, Range::Between(0, 1e6))
        .Field("angularDrag", &Rigidbody::angularDrag_, Range::Between(0, 1e6));
    // Collider is abstract, so this entry describes shared fields and cannot stand for an object
    // of its own.
    Types::Add<Collider>("Collider").Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_, Range::Between(-1e5, 1e5));
    // A size of 0 is within range, since BoxHalf raises each half extent to kTiny.
    Types::Add<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size_, Range::Between(0, 1e5));
    Types::Add<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius_, Range::Above(0, 1e5));
    // A height below twice the radius is accepted and yields a sphere. The range of direction
    // matches the clamp in its setter, as the value is used as an axis index.
    Types::Add<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius_, Range::Above(0, 1e5))
        .Field("height", &CapsuleCollider::height_, Range::Between(0, 1e5))
        .Field("direction", &CapsuleCollider::direction_, Range::Between(0, 2));
    Types::Add<CharacterController>("CharacterController")
        .Base<Collider>()
        .Field("radius", &CharacterController::radius_, Range::Above(0, 1e5))
        .Field("height", &CharacterController::height_, Range::Between(0, 1e5))
        .Field("stepOffset", &CharacterController::stepOffset_, Range::Between(0, 1e5))
        .Field("slopeLimit", &CharacterController::slopeLimit_, Range::Between(0, 180))
        .Field("skinWidth", &CharacterController::skinWidth_, Range::Between(0, 1e5));
    // Not a collider, so it has no base here. The twist limits are signed, with a low and a high
    // end, while each swing limit is a single value from 0 up.
    Types::Add<CharacterJoint>("CharacterJoint")
        .Field("connectedBody", &CharacterJoint::connectedBody_)
        .Field("anchor", &CharacterJoint::anchor_, Range::Between(-1e5, 1e5))
        .Field("connectedAnchor", &CharacterJoint::connectedAnchor_, Range::Between(-1e5, 1e5))
        .Field("axis", &CharacterJoint::axis_, Range::Between(-1, 1))
        .Field("swingAxis", &CharacterJoint::swingAxis_, Range::Between(-1, 1))
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit_, Range::Between(-180, 180))
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit_, Range::Between(-180, 180))
        .Field("swing1Limit", &CharacterJoint::swing1Limit_, Range::Between(0, 180))
        .Field("swing2Limit", &CharacterJoint::swing2Limit_, Range::Between(0, 180))
        .Field("enableCollision", &CharacterJoint::enableCollision_)
        .Field("autoConfigureConnectedAnchor", &CharacterJoint::autoConfigureConnectedAnchor_);
}

}  // namespace engine
