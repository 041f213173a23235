#pragma once
// The route's waypoint contract. The player's movement, aim, camera and grapple work with any
// kind of waypoint through these operations; each kind (PathWaypoints.h, the fight points) gives
// its own path, look target and end condition.
#include <vector>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class Player;
class ShootBacklight;

class Waypoint : public Component {
public:
    enum class WaypointType { ShootPoint = 0, AttractPoint = 1, WalkPoiint = 2, FightPoint = 3, AttractEnemyPoint = 4 };
    enum class ViewMode {
        ToNextPoint = 0,
        ToCurrentPoint = 1,
        ToCustomPoint = 2,
        ToWayAlign = 3,
        Forward = 4,
        DontRotate = 5
    };
    enum class MoveFunction { MoveTowards = 0, Lerp = 1 };

    /// Look targets that are not points: turn towards the world's forward, or do not turn.
    static inline const Vector3 kLookForward{0, 0, 1};
    static inline const Vector3 kLookDontRotate{0, 0, 0};

    /// The position to move towards now; `speed` in world units per game second. Each call also
    /// advances the waypoint along its path and may end it.
    virtual Vector3 GetWayTransform(float speed) = 0;
    /// A world point to look at, or one of the sentinels kLookForward and kLookDontRotate.
    virtual Vector3 GetLookTransform() = 0;
    /// The waypoint becomes current: raises StartWaypoinEvent, then resets the progress (so its
    /// handlers still see the old one).
    virtual void StartWay();
    /// The hook has connected to this waypoint: the highlight goes off.
    virtual void HookAssigned();

    void SetNextWaypoint(Waypoint* waypoint) { _nextWaypoint = waypoint; }

    Ref<Waypoint> NextWaypoint() const { return _nextWaypoint; }
    ViewMode PointViewMode() const { return _viewMode; }
    WaypointType Type() const { return _type; }
    MoveFunction Function() const { return _moveFunction; }
    /// The look stays horizontal.
    bool FixedY() const { return _fixedY; }
    /// Fraction of the way to the look rotation per game second.
    float ViewSpeed() const { return _viewSpeed; }
    Ref<Transform> FirstPoint() const { return _firstPoint; }
    Ref<Transform> LastPoint() const { return _lastPoint; }

    // Set in the scene.
    ViewMode _viewMode = ViewMode::ToNextPoint;
    MoveFunction _moveFunction = MoveFunction::Lerp;  // nothing reads it
    Ref<Transform> _customViewPoint;
    bool _fixedY = true;
    float _viewSpeed = 50.0f;
    Ref<Waypoint> _nextWaypoint;  // none on the last waypoint
    // Set by the kinds.
    Ref<Transform> _lastPoint;
    Ref<Transform> _firstPoint;
    Ref<ShootBacklight> _backlight;
    bool _started = false;
    Ref<Player> _player;
    WaypointType _type = WaypointType::ShootPoint;
    float _wayDistance = 0.0f;  // world units along the path's control polygon
    float _currentT = 0.0f;     // curve parameter of the player's progress, 0 to 1
    bool _assigned = false;     // ended; keeps the path kinds from ending twice

protected:
    /// Raises EndWaypointEvent, then marks the waypoint ended (so its handlers still see it unended).
    virtual void EndWay();
    /// Finds the level's player.
    virtual void Init();

    /// The look target of the modes every kind shares; `wayAlign` is the kind's ToWayAlign answer.
    Vector3 LookTarget(Vector3 wayAlign) const;
};

/// Gathers the waypoints placed under it and links each to the next, in hierarchy order.
class Way : public Component {
public:
    const std::vector<Ref<Waypoint>>& Waypoints() const { return _waypoints; }

    void Awake() override;

    bool _fillPoints = false;               // set in the scene
    std::vector<Ref<Waypoint>> _waypoints;  // route order; empty unless `_fillPoints`

private:
    void UpdatePoints();
};

}  // namespace game
