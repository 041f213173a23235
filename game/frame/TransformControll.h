#pragma once
// Shared motion and cleanup services of a scene: scale and rotation tweens of scene nodes, and
// destruction after a delay.
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

/// Running tweens by node instance id. A flat table sized when the service is made: pellets,
/// props and weapons start and finish tweens every few frames of a fight, and a node-per-entry
/// map would allocate for each of them. Order is not kept (an erase moves the last entry in).
class NodeTweens {
public:
    using Entry = std::pair<uint64_t, Coroutine>;
    using iterator = std::vector<Entry>::iterator;

    // More tweens at once than this only grow the table, as the routine pool grows past its own.
    static constexpr size_t kPrepared = 256;
    NodeTweens() { _entries.reserve(kPrepared); }

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    size_t capacity() const { return _entries.capacity(); }

    iterator find(uint64_t key) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->first == key) return it;
        return _entries.end();
    }
    void erase(iterator it) {
        if (it != _entries.end() - 1) *it = _entries.back();
        _entries.pop_back();
    }
    void erase(uint64_t key) {
        if (auto it = find(key); it != end()) erase(it);
    }
    Coroutine& operator[](uint64_t key) {
        if (auto it = find(key); it != end()) return it->second;
        return _entries.emplace_back(key, Coroutine{}).second;
    }

private:
    std::vector<Entry> _entries;
};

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
    NodeTweens _controlledScaleTransforms;
    NodeTweens _controlledRotationTransforms;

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
