#pragma once
// Switches a humanoid figure between animation and physics.
//   Animated   bones are kinematic triggers moved by the animator
//   Ragdoll    the animator is removed; bones are free bodies under gravity, held by joints
//   Rising     the figure is rebuilt upright where its hips lie, bones ease back to rest
//   Blending   a fresh animator fades in, every layer by 0.04 per physics step (25 steps)
// Switching on is immediate and may interrupt a stand-up at any stage. The controller announces
// each stage to the bones (RagdolledBone) and hands each fresh animator to whoever holds one.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace engine {
class Animator;
class AnimatorController;
class CharacterController;
class CharacterJoint;
class Rigidbody;
}  // namespace engine

namespace game {

using namespace engine;

class RagdollController : public Component {
public:
    using Animate = void(float time);
    using RagdollHandler = void();
    using RagdollAnimatorHandler = void(Animator* animator);

    /// The ragdoll was switched on.
    Event<> OnActivateRagdoll;
    /// A stand-up blend has finished; raised once per completed stand-up.
    Event<> OnDeactivateRagdoll;
    /// A stand-up began; `time` is how long the bones have to ease back (game seconds).
    Event<float> OnAnimate;
    /// A fresh animator was made during a stand-up; a holder of the old one must take it.
    Event<Animator*> AnimatorEnableEvent;

    /// Bones become free bodies and the animator is removed; again while on, it cancels a
    /// pending stand-up.
    void ActivateRagdoll();
    /// Starts a stand-up facing `lookVecotr` in the horizontal plane; false (and nothing changes)
    /// while the ragdoll is off or a stand-up is already under way.
    bool DeactivateRagdoll(Vector3 lookVecotr);
    /// An instantaneous impulse on `bone` (must not be null).
    void PushBone(Rigidbody* bone, Vector3 direction);
    /// While the ragdoll is on: the impulse on `_boneForPush`, then on `_hips`.
    void PushRagdoll(Vector3 diraction);
    /// Gives every bone of the list this controller and its rest pose.
    void ReadBonesData();

    bool Ragdolled() const { return _ragdolled; }
    bool RagdolllDeactivating() const { return _ragdollDeactivating; }
    const std::vector<Ref<Rigidbody>>& Bones() const { return _ragdolledBones; }

    void Start() override;
    void FixedUpdate() override;

    // Bones
    Ref<Animator> _animator;   // the one on this object when not set
    Ref<Rigidbody> _boneToUp;  // leads the stand-up; carries a RagdolledBone
    Ref<Rigidbody> _boneForPush;
    Ref<Rigidbody> _hips;
    Ref<Transform> _armature;            // root of the bone hierarchy
    float _timeToDeactivateRagdoll = 3;  // game seconds; half of it is the ease-back time
    Ref<CharacterController> _characterController;
    Ref<Transform> _rootTransform;  // placed and turned when the figure stands up

    std::vector<Ref<Rigidbody>> _ragdolledBones;
    float _timeToMoveWight = 0;  // game seconds
    Ref<AnimatorController> _runtimeAnimatorController;
    bool _moveWeightState = false;
    bool _ragdollDeactivating = false;
    bool _ragdolled = false;

private:
    Routine CorStopGrow(float delay);
    /// The animator exists and is not on its way out (a removal takes effect after the frame).
    bool HasAnimator() const;
    void RemoveOwnAnimator();

    // The armature's local pose under the root at start, where a stand-up puts it back.
    Vector3 _armatureRestPosition{0, 0, 0};
    Quaternion _armatureRestRotation{1, 0, 0, 0};
};

/// Keeps a figure's joints together while its scale changes: records every joint's connected
/// anchor at start and writes them back on request.
class JointCorrector : public Component {
public:
    /// Every joint back to its recorded connected anchor, its own anchor at the bone's origin.
    void Correcting();

    void Start() override;

    std::vector<Ref<CharacterJoint>> _children;
    std::vector<Vector3> _connectedAnchor;
};

}  // namespace game
