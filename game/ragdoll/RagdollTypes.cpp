/*
 * Binds string keys to the C++ members of three ragdoll components, so that one call to
 * RegisterRagdollTypes describes the controller, the joint corrector and the bone. Each entry
 * pairs a key with a member pointer, and some numeric fields also carry a range. Settings and
 * run-time state are listed side by side. Renaming a member leaves its key unchanged until the
 * string is edited too.
 */
#include "game/ragdoll/RagdollTypes.h"

#include "engine/anim/Animator.h"
#include "engine/core/Registry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"

namespace game {

void RegisterRagdollTypes() {
    Types::Add<RagdollController>("RagdollController")
        .Field("_animator", &RagdollController::_animator)
        .Field("_boneToUp", &RagdollController::_boneToUp)
        .Field("_boneForPush", &RagdollController::_boneForPush)
        .Field("_hips", &RagdollController::_hips)
        .Field("_armature", &RagdollController::_armature)
        .Field("_timeToDeactivateRagdoll", &RagdollController::_timeToDeactivateRagdoll, Range::Between(0, 3600))
        .Field("_characterController", &RagdollController::_characterController)
        .Field("_rootTransform", &RagdollController::_rootTransform)
        .Field("_ragdolledBones", &RagdollController::_ragdolledBones)
        .Field("_timeToMoveWight", &RagdollController::_timeToMoveWight, Range::Between(0, 3600))
        .Field("_runtimeAnimatorController", &RagdollController::_runtimeAnimatorController)
        .Field("_moveWeightState", &RagdollController::_moveWeightState)
        .Field("_ragdollDeactivating", &RagdollController::_ragdollDeactivating)
        .Field("_ragdolled", &RagdollController::_ragdolled);
    Types::Add<JointCorrector>("JointCorrector")
        .Field("_children", &JointCorrector::_children)
        .Field("_connectedAnchor", &JointCorrector::_connectedAnchor, Range::Between(-1e5, 1e5));
    // `_enemy` has no key: SetEnemy fills it at run time. Awake and Start look up `_collider` and
    // `_rigidbody` again, and SetTransform stores `_ragdollController` and `_boneRotation`.
    // `_hitDamage` is a multiplier: at its upper bound of 1000 a 50-point strike is passed on as
    // 50000, at 0 as nothing.
    Types::Add<RagdolledBone>("RagdolledBone")
        .Field("UpTransform", &RagdolledBone::UpTransform)
        .Field("_boneForConnect", &RagdolledBone::_boneForConnect)
        .Field("_hitDamage", &RagdolledBone::_hitDamage, Range::Between(0, 1000))
        .Field("_collider", &RagdolledBone::_collider)
        .Field("_ragdolled", &RagdolledBone::_ragdolled)
        .Field("_moveAnimate", &RagdolledBone::_moveAnimate)
        .Field("_rigidbody", &RagdolledBone::_rigidbody)
        .Field("_ragdollController", &RagdolledBone::_ragdollController)
        .Field("_boneRotation", &RagdolledBone::_boneRotation);
}

}  // namespace game
