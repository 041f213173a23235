#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Registry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes() {
    Types::Add<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_);
    Types::Add<Collider>("Collider").Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
    Types::Add<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size_);
    Types::Add<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius_);
    Types::Add<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius_)
        .Field("height", &CapsuleCollider::height_)
        .Field("direction", &CapsuleCollider::direction_);
    Types::Add<CharacterController>("CharacterController")
        .Base<Collider>()
        .Field("radius", &CharacterController::radius_)
        .Field("height", &CharacterController::height_)
        .Field("stepOffset", &CharacterController::stepOffset_)
        .Field("slopeLimit", &CharacterController::slopeLimit_)
        .Field("skinWidth", &CharacterController::skinWidth_);
    Types::Add<CharacterJoint>("CharacterJoint")
        .Field("connectedBody", &CharacterJoint::connectedBody_)
        .Field("anchor", &CharacterJoint::anchor_)
        .Field("connectedAnchor", &CharacterJoint::connectedAnchor_)
        .Field("axis", &CharacterJoint::axis_)
        .Field("swingAxis", &CharacterJoint::swingAxis_)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit_)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit_)
        .Field("swing1Limit", &CharacterJoint::swing1Limit_)
        .Field("swing2Limit", &CharacterJoint::swing2Limit_)
        .Field("enableCollision", &CharacterJoint::enableCollision_)
        .Field("autoConfigureConnectedAnchor", &CharacterJoint::autoConfigureConnectedAnchor_);
}

}  // namespace engine
