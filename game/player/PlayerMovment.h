#pragma once
// The player's body on the route.
//   PlayerMovment   one waypoint at a time: asks it each frame for the next position and walks,
//                   flies or is pulled there; raises the jump as a walk nears a flown waypoint
//   MoveController  the jump arc while the player aims, and the death of an aim that lasts too long
// Speeds are world units per game second, distances world units.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class MoveController;
class PlayerAim;
class Waypoint;

class PlayerMovment : public Component {
public:
    using StateHandler = void();

    /// A walk followed by a flown waypoint came within `_distanceToStartJump` of its end, or Jump().
    Event<> JumpEvent;
    /// SetWaypoint was given a shoot, attract or attract-enemy point.
    Event<> OnFlyEvent;
    /// SetWaypoint was given a walk or fight point.
    Event<> OnGrounEvent;

    /// Makes `waypoint` current. Walks start moving at once; flown kinds only when `move` is true
    /// (the aim's call once the hook has reached them); fights stand still. Null only stops.
    void SetWaypoint(Waypoint* waypoint, bool move);
    /// Raises JumpEvent now; nothing in the game calls it.
    void Jump();

    Ref<Waypoint> CurrentWaypoint() const { return _currentWayPoint; }
    bool Fly() const { return _fly; }

    void OnEndWaypoint(Waypoint* waypoint);
    void OnDefeat();
    /// Aiming began (true): the jump arc starts.
    void OnStartAim(bool value);
    void OnStartFight(Waypoint* waypoint);
    void OnEndFight(Waypoint* waypoint);

    void Start() override;
    void OnDestroy() override;

    Ref<Waypoint> _currentWayPoint;  // set in the scene: the route's first waypoint
    float _jumpForce = 15;
    float _velocity = 18;  // the jump's gravity
    float _speedForce = 6;
    float _distanceToStartJump = 8;
    float _lerpSpeed = 25;  // smoothing rate per game second
    float _walkSpeed = 25;
    float _flySpeed = 25;
    float _attractSpeed = 10;
    float _attractSpeedDivider = 15;  // distance at which the pull speed is `_attractSpeed`
    Ref<PlayerAim> _playerAim;             // found on this object
    Ref<MoveController> _jumpController;   // found on this object
    float _currentAttractSpeed = 0;
    bool _fly = false;
    bool _move = false;
    bool _jumpNextPoint = false;
    bool _inFight = false;

private:
    Routine CorStart();
    Routine CorMove();
    Routine CorControllAttractSpeed(Vector3 target);
    /// Calls the current waypoint's GetWayTransform exactly once.
    void MoveStep();
};

class MoveController : public Component {
public:
    /// Starts the arc: rises at `jumpForce` - 4.5, falls under `gravity`, drifts forward at
    /// `speedForce`, until the aim ends or FlySettings::TimeToShoot game seconds have passed.
    void Jump(float jumpForce, float speedForce, float gravity);

    void Start() override;

    Ref<PlayerAim> _playerAim;  // found on this object at start

private:
    Routine CorJump(float jumpForce, float speedForce, float gravity);
};

}  // namespace game
