/*
 * Runs scale tweens, rotation tweens and delayed destruction as coroutines on scene components
 * reached through a static Instance. A Set call stops the node's recorded tween, starts a new one
 * and records it under the node's instance id; the tween removes that record when it ends. Scale
 * and rotation have separate tables, so both can run on one node.
 */
#include "game/frame/TransformControll.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

// --- TransformControll ---------------------------------------------------------------------

void TransformControll::Awake() { Instance = this; }

void TransformControll::OnDestroy() {
    // Cleared only by its current holder: if another instance has awoken since, its registration
    // must survive this one's destruction.
    if (Instance == this) Instance = nullptr;
}

void TransformControll::SetScale(Transform* targetTransfrom, Vector3 targetScale, float maxDelta) {
    if (!targetTransfrom) return;
    uint64_t key = targetTransfrom->instanceId();
    // Without this stop, two tweens would pull the same node to different targets, and the first
    // to finish would erase the other's record.
    if (auto it = _controlledScaleTransforms.find(key); it != _controlledScaleTransforms.end()) {
        StopCoroutine(it->second);
        _controlledScaleTransforms.erase(it);
    }
    Coroutine tween = StartCoroutine(CorGrow(targetTransfrom, key, targetScale, maxDelta));
    _controlledScaleTransforms[key] = tween;
}

void TransformControll::SetRotation(Transform* targetTransfrom, Quaternion targetRotation, bool isLocal,
                                    float maxDelta) {
    if (!targetTransfrom) return;
    uint64_t key = targetTransfrom->instanceId();
    if (auto it = _controlledRotationTransforms.find(key); it != _controlledRotationTransforms.end()) {
        StopCoroutine(it->second);
        _controlledRotationTransforms.erase(it);
    }
    Coroutine tween = StartCoroutine(CorRotate(targetTransfrom, key, targetRotation, isLocal, maxDelta));
    _controlledRotationTransforms[key] = tween;
}

Routine TransformControll::CorGrow(Ref<Transform> node, uint64_t key, Vector3 target, float maxDelta) {
    while (node && !Equal(node->localScale(), target)) {
        node->localScale(MoveTowards(node->localScale(), target, maxDelta * Time::deltaTime()));
        co_await EndOfFrame{};
    }
    // The key travels as its own argument because the node may be gone by now, and its id could
    // not be read from it.
    _controlledScaleTransforms.erase(key);
}

Routine TransformControll::CorRotate(Ref<Transform> node, uint64_t key, Quaternion target, bool isLocal,
                                     float maxDelta) {
    for (;;) {
        if (!node) break;
        Quaternion current = isLocal ? node->localRotation() : node->rotation();
        if (Equal(current, target)) break;
        // A share of the turn still left, so the motion slows as it nears the target: with
        // maxDelta 5 and a 0.02 s frame, each step covers a tenth of the remainder.
        float fraction = maxDelta * Time::deltaTime();
        if (isLocal) {
            node->localRotation(Slerp(current, target, fraction));
        } else {
            node->rotation(Lerp(current, target, fraction));
        }
        co_await EndOfFrame{};
    }
    _controlledRotationTransforms.erase(key);
}

// --- Destroyer -----------------------------------------------------------------------------

void Destroyer::Awake() { Instance = this; }

void Destroyer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void Destroyer::DestroyWithDelay(Object* object, float delay) { StartCoroutine(CorDestroyWithDelay(object, delay)); }

// Holds a Ref, not a raw pointer, so an object destroyed during the wait reads null afterwards.
Routine Destroyer::CorDestroyWithDelay(Ref<Object> object, float delay) {
    co_await WaitForSeconds{delay};
    if (object) Destroy(object.get());
}

}  // namespace game
