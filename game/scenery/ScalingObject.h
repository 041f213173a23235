#pragma once
// A prop stretched out of segments: ScalingObject names the end and middle segment templates and
// their count, ScalingElement is one segment with its two ends. Nothing builds segments at run
// time: the scenes hold them as made, and ScalingObject takes itself off its object at start.
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class ScalingElement : public Component {
public:
    /// World position, local scale and world rotation first, then `parent` (keeping the world pose).
    void Initialize(Vector3 position, Vector3 localScale, Quaternion rotation, Transform* parent);

    Transform* StartTransform() const { return _startTransform.get(); }
    Transform* EndTransform() const { return _endTransform.get(); }

    Ref<Transform> _startTransform;  // set in the scene
    Ref<Transform> _endTransform;    // set in the scene
};

class ScalingObject : public Component {
public:
    void Start() override;

    Ref<ScalingElement> _startElementPrefab;  // set in the scene
    Ref<ScalingElement> _middlElementPrefab;
    Ref<ScalingElement> _endElementPrefab;
    int _elementCount = 0;
    std::vector<Ref<ScalingElement>> _elements;
    float _currentElementsCount = 0;
};

}  // namespace game
