/*
 * Carries its object along a chain of waypoints, relying on events rather than measuring arrival
 * itself. The level's start event begins the first waypoint. From then on Update asks the current
 * waypoint for a target, which may end that waypoint, and the end event's handler moves on to the
 * linked next one or reports the level's result. Update and the handlers share the current
 * waypoint and the move flag, and Update idles when either is unset.
 */
#include "game/route/RouteRunner.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"

namespace game {

namespace {
bool IsFlown(Waypoint::WaypointType type) {
    return type == Waypoint::WaypointType::ShootPoint || type == Waypoint::WaypointType::AttractPoint ||
           type == Waypoint::WaypointType::AttractEnemyPoint;
}
}  // namespace

void RouteRunner::Start() {
    // One line per scene start, so a run's log shows every load of a route.
    Log::Info("Route runner ready in " + SceneManager::GetActiveScene().name);
    LevelHandlers::StartLevelEvent.Subscribe(this, &RouteRunner::OnStartLevel);
    WayHandlers::EndWaypointEvent.Subscribe(this, &RouteRunner::OnEndWaypoint);
    LevelHandlers::WinLevelEvent.Subscribe(this, &RouteRunner::OnLevelOver);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &RouteRunner::OnLevelOver);
}

void RouteRunner::OnDestroy() {
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &RouteRunner::OnStartLevel);
    WayHandlers::EndWaypointEvent.Unsubscribe(this, &RouteRunner::OnEndWaypoint);
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &RouteRunner::OnLevelOver);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &RouteRunner::OnLevelOver);
}

void RouteRunner::OnLevelOver() {
    _move = false;
    _currentWayPoint = nullptr;
}

void RouteRunner::OnStartLevel() {
    // Unsubscribed before the null check, so the route starts at most once, even when later start
    // events come.
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &RouteRunner::OnStartLevel);
    if (!_currentWayPoint) return;
    _move = true;
    Begin(_currentWayPoint.get());
}

void RouteRunner::Begin(Waypoint* waypoint) {
    waypoint->StartWay();
    // The order matters for shoot points: StartWay switches the highlight on and HookAssigned
    // switches it off, so the reverse would leave it showing.
    if (IsFlown(waypoint->Type())) waypoint->HookAssigned();
}

void RouteRunner::OnEndWaypoint(Waypoint* waypoint) {
    // The event reports ends of other waypoints too. After a win or defeat the current one is
    // null, so late ends are dropped here.
    if (!_currentWayPoint || waypoint != _currentWayPoint.get()) return;
    Ref<Waypoint> next = waypoint->NextWaypoint();
    _currentWayPoint = next;
    if (!next) {
        if (_loseAtEnd) {
            LevelHandlers::Defeat();
        } else {
            LevelHandlers::Win();
        }
        _routeEnded.Invoke();
        return;
    }
    Begin(next.get());
}

void RouteRunner::Update() {
    if (!_move || !_currentWayPoint) return;
    // Read before the target is asked for: that call can end the waypoint and replace the current
    // one, and this step must still use the speed that belongs to the target.
    Waypoint::WaypointType type = _currentWayPoint->Type();
    float dt = Time::deltaTime();
    Transform* body = transform();
    if (IsFlown(type) && type != Waypoint::WaypointType::ShootPoint) {
        Vector3 target = _currentWayPoint->GetWayTransform(_attractSpeed);
        body->position(MoveTowards(body->position(), target, _attractSpeed * dt));
        return;
    }
    float speed = type == Waypoint::WaypointType::ShootPoint ? _flySpeed : _walkSpeed;
    Vector3 target = _currentWayPoint->GetWayTransform(speed);
    // Covers a share of the remaining gap, not a fixed length: at the default rate of 25, a frame
    // of 0.02 s closes half of it.
    body->position(Lerp(body->position(), target, _lerpSpeed * dt));
}

}  // namespace game
