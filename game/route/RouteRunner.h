#pragma once
// A stand-in body for routes without the player's movement (test levels, route tryouts): from the
// level's first tap it follows the route through the waypoint contract exactly as the movement
// does, every frame asking the current waypoint for its way target and stepping towards it; it
// ends the level when the last waypoint ends, and stops when the level is won or lost.
#include "engine/core/ActionList.h"
#include "game/route/Waypoint.h"

namespace game {

class RouteRunner : public Component {
public:
    void OnStartLevel();
    void OnEndWaypoint(Waypoint* waypoint);
    /// A win or a defeat, from the route's end or from elsewhere: the body stops.
    void OnLevelOver();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    Ref<Waypoint> _currentWayPoint;  // set in the scene: the route's first waypoint
    float _walkSpeed = 25.0f;        // world units per game second, passed to walk points
    float _flySpeed = 25.0f;         // passed to shoot points
    float _attractSpeed = 10.0f;     // pull speed towards attract points
    float _lerpSpeed = 25.0f;        // smoothing rate on curves, per game second
    bool _loseAtEnd = false;         // end the route with a defeat instead of a win
    ActionList _routeEnded;          // after the route's end was reported, as a result button would
    bool _move = false;

private:
    /// Makes `waypoint` current; aimed kinds are hooked at once, as if the first tap hit.
    void Begin(Waypoint* waypoint);
};

}  // namespace game
