#pragma once
// The rope between the launcher and the hook.
//   Rope       while the hook flies out, lays pooled points along the line from the start to the
//              hook, each pushed sideways on a sine wave; on arrival the rope is drawn taut from
//              its start to the hook. A line renderer is drawn through the points every frame.
//   RopePoint  one pooled point: slides back onto the straight line, faster the older and the
//              farther off it is
#include <vector>

#include "engine/core/GameObject.h"
#include "game/frame/Pool.h"

namespace engine {
class LineRenderer;
}

namespace game {

class ElementsPool;
class Hook;
class RopePoint;

class Rope : public Component {
public:
    /// The hook fires: old points go back to the pool and the rope pays out anew.
    void OnShoot();
    /// The hook arrived: the rope runs straight from its start to the hook.
    void OnHookAssigned();
    /// Every pooled point back to the pool; the two fixed ends are never pooled.
    void ClearPoints();

    const std::vector<Ref<RopePoint>>& RopePoints() const { return _ropePoints; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    Ref<Transform> _startTransfrom;  // carries a RopePoint on an object named "RopeStart"
    Ref<Transform> _endTransfrom;    // carries a RopePoint on the hook's own object
    Ref<LineRenderer> _lineRenderer;
    Ref<class Hook> _hook;
    Vector3 _segmentMultiplier{0, 0, 0};  // per-axis wave amplitude; the offset is twice this
    float _segmentDivider = 2;   // the wave's argument is the distance along the rope over this
    float _smoothDivider = 4;    // world units between points
    float _correctionSpeed = 5;
    Ref<ElementsPool> _elementsPool;  // found on this object at start
    bool _move = false;
    std::vector<Ref<RopePoint>> _ropePoints;

private:
    Routine CorShoot();
    /// Lays at most one point; false when no more may or need be laid this frame.
    bool TryLayPoint(float& distanceAlong);

    Coroutine _payingOut;
    std::vector<Ref<Transform>> _lineNodes;  // kept between frames so drawing allocates nothing
};

class RopePoint : public Component, public IPoolElement {
public:
    /// Joins the pool: parked under its node with its routines stopped (the pool lists it).
    void Set(Pool* pool) override;
    /// Back to the pool's free list and under its node, routines stopped.
    void ReturnToPool() override;
    /// To the world origin, unparented, routines stopped, every field cleared.
    void Reset() override;
    /// Starts sliding, unless this is a fixed end (`_end`).
    void Begin() override;

    /// Where it belongs: `targetPosition` from `startTransform`; laid now, under `parent`.
    void SetPoint(Transform* startTransform, Vector3 targetPosition, float correctionSpeed, Transform* parent);
    /// One slide step towards its place on the line (never past it).
    void Move();

    bool _end = false;
    Ref<ElementsPool> _ropePool;
    Ref<Transform> _startTransform;
    Vector3 _targetPosition{0, 0, 0};  // offset from `_startTransform`
    float _startTime = 0;              // game time
    float _lifeTime = 0;               // game seconds
    float _correctionSpeed = 2;

private:
    Routine CorMove();
};

}  // namespace game
