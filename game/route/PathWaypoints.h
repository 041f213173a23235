#pragma once
// The waypoint kinds that carry the player from one place to the next: flown along a curve
// (ShootPoint), walked along a curve (WalkPoint), or pulled to the point itself (AttractPoint).
#include <vector>

#include "game/route/Waypoint.h"

namespace game {

/// Flown on the grapple along the cubic Bezier curve of its first four fly points; ends when the
/// curve parameter reaches 0.95.
class ShootPoint : public Waypoint {
public:
    Vector3 GetWayTransform(float speed) override;
    Vector3 GetLookTransform() override;
    /// Resets the progress and switches the highlight on.
    void StartWay() override;
    /// Highlight off; the flight's first point moves to where the player hangs.
    void HookAssigned() override;

    void Start() override;

    std::vector<Ref<Transform>> _flyPoints;  // set in the scene: p0 to p3 (at least four)

protected:
    void EndWay() override;
};

/// Walked along the cubic Bezier curve of its first four walk points, eight times as fast per unit
/// of path as a flight; ends when the curve parameter is exactly 1.
class WalkPoint : public Waypoint {
public:
    Vector3 GetWayTransform(float speed) override;
    Vector3 GetLookTransform() override;
    void StartWay() override;
    void HookAssigned() override;

    void Start() override;

    std::vector<Ref<Transform>> _walkPoints;  // set in the scene: p0 to p3 (at least four)
};

/// Pulled to the point itself; raises its end every time it is asked for its way target while the
/// player is within `_stopDistance`.
class AttractPoint : public Waypoint {
public:
    Vector3 GetWayTransform(float speed) override;
    Vector3 GetLookTransform() override;
    /// The base operation, then the highlight on.
    void StartWay() override;

    void Awake() override;

    float _stopDistance = 0.5f;  // world units

protected:
    void EndWay() override;
};

}  // namespace game
