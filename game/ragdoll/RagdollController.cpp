#include "game/ragdoll/RagdollController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/RagdolledBone.h"

namespace game {

namespace {

constexpr float kLayerWeightStep = 0.04f;  // per physics step: a blend of 25 steps

}  // namespace

// --- RagdollController ---------------------------------------------------------------------

void RagdollController::Start() {
    _ragdolled = false;
    if (!_animator) _animator = GetComponent<Animator>();
    if (!_animator) {
        Log::Error("RagdollController on '" + gameObject()->name() + "' has no animator");
        return;
    }
    _animator->Rebind();

    _ragdolledBones.clear();
    for (RagdolledBone* bone : GetComponentsInChildren<RagdolledBone>()) {
        if (bone->gameObject() == gameObject()) continue;
        auto* body = bone->GetComponent<Rigidbody>();
        if (!body) continue;
        body->isKinematic(true);
        if (auto* collider = body->GetComponent<Collider>()) collider->isTrigger(true);
        _ragdolledBones.push_back(body);
    }

    // The marker records where the leading bone sits, relative to the root, in the rest pose.
    if (_boneToUp) {
        GameObject* marker = GameObject::Create(_boneToUp->gameObject()->name() + "UpTransform");
        marker->transform()->SetParent(_boneToUp->transform(), false);
        marker->transform()->localPosition(kZero);
        marker->transform()->localRotation(kIdentity);
        marker->transform()->SetParent(transform(), true);
        if (auto* leading = _boneToUp->GetComponent<RagdolledBone>())
            leading->UpTransform = marker->transform();
        else
            Log::Error("RagdollController on '" + gameObject()->name() + "': the bone to up has no RagdolledBone");
    }

    if (_armature) {
        _armatureRestPosition = _armature->localPosition();
        _armatureRestRotation = _armature->localRotation();
    }
    _runtimeAnimatorController = _animator->runtimeAnimatorController();
    _timeToMoveWight = _timeToDeactivateRagdoll * 0.5f;
    ReadBonesData();
}

void RagdollController::ReadBonesData() {
    for (const Ref<Rigidbody>& body : _ragdolledBones) {
        if (!body) continue;
        if (auto* bone = body->GetComponent<RagdolledBone>())
            bone->SetTransform(this, body->transform()->localPosition(), body->transform()->localRotation());
    }
}

void RagdollController::ActivateRagdoll() {
    if (_ragdolled) {
        StopAllCoroutines();  // a pending animator restore must not bring the animation back
        _ragdollDeactivating = false;
    }
    OnActivateRagdoll.Raise();
    _ragdolled = true;
    RemoveOwnAnimator();
}

bool RagdollController::DeactivateRagdoll(Vector3 lookVecotr) {
    if (!_ragdolled || _ragdollDeactivating) return false;
    _ragdollDeactivating = true;
    if (_characterController) _characterController->enabled(false);

    // Rebuild the standing figure where the hips lie: root and armature go there, the hips keep
    // their world pose and are put back below the armature.
    Transform* hips = _hips->transform();
    _armature->SetParent(nullptr, true);
    hips->SetParent(nullptr, true);
    Vector3 hipsPosition = hips->position();
    _rootTransform->position(hipsPosition);
    _armature->position(hipsPosition);
    if (_characterController) _characterController->enabled(true);
    _rootTransform->LookAt(Vector3(lookVecotr.x, transform()->position().y, lookVecotr.z));
    if (_characterController) _characterController->Move(Vector3(0, -1, 0));  // settles on the ground
    // The armature goes back to its rest place under the settled, turned root before the hips
    // rejoin it: kept at its old world pose, the risen body would stand where the hips lay above
    // the ground and face where the root faced before the fall.
    _armature->SetParent(transform(), true);
    _armature->localPosition(_armatureRestPosition);
    _armature->localRotation(_armatureRestRotation);
    hips->SetParent(_armature.get(), true);

    if (auto* leading = _boneToUp->GetComponent<RagdolledBone>()) leading->MoveToBonePosition(_timeToMoveWight);
    OnAnimate.Raise(_timeToMoveWight);
    StartCoroutine(CorStopGrow(_timeToMoveWight));
    return true;
}

Routine RagdollController::CorStopGrow(float delay) {
    co_await WaitForSeconds{delay};
    // Always a fresh animator: an old one still here is removed (its removal completes after
    // this frame, so it cannot stand in for the new one).
    if (_animator) Destroy(_animator.get());
    _animator = gameObject()->AddComponent<Animator>();
    _animator->runtimeAnimatorController(_runtimeAnimatorController.get());
    AnimatorEnableEvent.Raise(_animator.get());
    _moveWeightState = true;
    for (int layer = 0; layer < _animator->layerCount(); ++layer) _animator->SetLayerWeight(layer, 0);
}

void RagdollController::FixedUpdate() {
    if (!_moveWeightState || !HasAnimator()) return;
    const int layers = _animator->layerCount();
    for (int layer = 0; layer < layers; ++layer)
        _animator->SetLayerWeight(layer, MoveTowards(_animator->GetLayerWeight(layer), 1.0f, kLayerWeightStep));
    if (layers > 1 && _animator->GetLayerWeight(1) >= 1.0f) {
        _moveWeightState = false;
        _ragdollDeactivating = false;
        _ragdolled = false;
        OnDeactivateRagdoll.Raise();
    }
}

void RagdollController::PushBone(Rigidbody* bone, Vector3 direction) { bone->AddForce(direction, ForceMode::Impulse); }

void RagdollController::PushRagdoll(Vector3 diraction) {
    if (!_ragdolled) return;
    _boneForPush->AddForce(diraction, ForceMode::Impulse);
    _hips->AddForce(diraction, ForceMode::Impulse);
}

bool RagdollController::HasAnimator() const { return _animator && !World::Current().IsDestroyPending(_animator.get()); }

void RagdollController::RemoveOwnAnimator() {
    // Walked in place rather than listed: a throw ragdolls the enemy in play, where the frame
    // allocates nothing. By index, in case a handler of the destroy adds a component.
    const auto& components = gameObject()->components();
    for (size_t i = 0; i < components.size(); ++i) {
        Animator* own = engine::detail::ComponentAs<Animator>(components[i].get());
        if (own && !World::Current().IsDestroyPending(own)) Destroy(own);
    }
}

// --- JointCorrector ------------------------------------------------------------------------

void JointCorrector::Start() {
    _children.clear();
    _connectedAnchor.clear();
    for (CharacterJoint* joint : GetComponentsInChildren<CharacterJoint>()) {
        _children.push_back(joint);
        _connectedAnchor.push_back(joint->connectedAnchor());
    }
}

void JointCorrector::Correcting() {
    for (size_t i = 0; i < _children.size(); ++i) {
        if (!_children[i]) continue;
        _children[i]->connectedAnchor(_connectedAnchor[i]);
        _children[i]->anchor(kZero);
    }
}

}  // namespace game
