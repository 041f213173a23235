#pragma once
// Shared motion and cleanup services of a scene: scale and rotation tweens of scene nodes, and
// destruction after a delay.
#include <cstdint>
#include <unordered_map>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

/// The scene's tween service. A node has at most one scale tween and one rotation tween; a new
/// request for the same node replaces the running one.
class TransformControll : public Component {
public:
    static inline Ref<TransformControll> Instance;

    /// Tweens the node's local scale to `targetScale`, at most `maxDelta` per game second.
    void SetScale(Transform* targetTransfrom, Vector3 targetScale, float maxDelta);
    /// Tweens the node's rotation (local when `isLocal`, else world) towards `targetRotation` by
    /// the fraction `maxDelta` x frame time each frame.
    void SetRotation(Transform* targetTransfrom, Quaternion targetRotation, bool isLocal, float maxDelta);

    void Awake() override;
    void OnDestroy() override;

    // Keyed by the node's instance id, which the run never reuses. A tween that finds its target in
    // its first step stays recorded until the next request for that node.
    std::unordered_map<uint64_t, Coroutine> _controlledScaleTransforms;
    std::unordered_map<uint64_t, Coroutine> _controlledRotationTransforms;

private:
    Routine CorGrow(Ref<Transform> node, uint64_t key, Vector3 target, float maxDelta);
    Routine CorRotate(Ref<Transform> node, uint64_t key, Quaternion target, bool isLocal, float maxDelta);
};

/// The scene's delayed destruction.
class Destroyer : public Component {
public:
    static inline Ref<Destroyer> Instance;

    /// Destroys `object` after `delay` game seconds (unless it is gone by then).
    void DestroyWithDelay(Object* object, float delay);

    void Awake() override;
    void OnDestroy() override;

private:
    Routine CorDestroyWithDelay(Ref<Object> object, float delay);
};

}  // namespace game
