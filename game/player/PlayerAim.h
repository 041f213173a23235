#pragma once
// Where the player looks, and when it aims.
//   PlayerAim           looks where the current waypoint asks; at a flown waypoint it aims: the
//                       jump, the lit point, slow motion after a while, and a tap fires the grapple
//   RotationController  the smoothing steps that turn the player's body for it
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class Grapple;
class PlayerMovment;
class RotationController;
class Waypoint;

class PlayerAim : public Component {
public:
    using AimStateHandler = void(bool value);

    /// True when aiming begins, false when the hook has reached the aimed waypoint.
    Event<bool> AimStateEvent;

    bool Aim() const { return _aim; }
    Vector3 AimPoint() const { return _aimPoint; }
    Ref<Waypoint> NextWayPoint() const { return _nextWaypoint; }

    void OnStartWay(Waypoint* waypoint);
    /// A flown waypoint follows: aiming begins (and a hook still out is called home).
    void OnEndWay(Waypoint* waypoint);
    /// Any tap while aiming fires at the lit point; its position is not used.
    void OnClick(Vector3 mousePos);
    /// The grapple's hook arrived: aiming ends, normal speed returns, the flight starts.
    void OnHookAssigned();
    /// Routines stopped and every subscription removed.
    void OnDefeat();

    void Start() override;
    void OnDestroy() override;

    Ref<Grapple> _grapple;  // set in the scene
    Ref<PlayerMovment> _playerMovment;            // found on this object
    Ref<RotationController> _rotationController;  // found on this object
    Ref<Waypoint> _currentWaypoint;
    Ref<Waypoint> _nextWaypoint;
    Vector3 _aimPoint{0, 0, 0};
    bool _aim = false;

private:
    Routine CorStart();
    Routine CorLookAtShootPoint();
    Routine CorLookAtPoint();
    void Unsubscribe();
};

class RotationController : public Component {
public:
    /// One step towards what `currentWaypoint` asks to look at (its view speed per game second).
    void LookAtPoint(Waypoint* currentWaypoint);
    /// One step towards the waypoint itself, a fraction 3 × dt of the way.
    void LookAtShootPoint(Waypoint* currentWaypoint);
    /// Walk and shoot points aligned with their way answer the look with the curve's direction of
    /// travel, not with a point: the player looks along it.
    static bool LooksAlongItsPath(const Waypoint& waypoint);
};

}  // namespace game
