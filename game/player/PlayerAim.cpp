/*
 * Switches the player between two states, looking along the route and aiming at a flown waypoint,
 * with `_aim` as the flag both look loops watch. The end of a waypoint picks the loop for the next
 * one; a tap while aiming fires the grapple; the hook's arrival clears the flag, passes the
 * waypoint to PlayerMovment and restores the speed. Only one loop should run at a time, since each
 * turns the body once per frame. The turning itself is done by RotationController, one smoothing
 * step per call.
 */
#include "game/player/PlayerAim.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/Sound.h"
#include "game/frame/TimeScaler.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hook.h"
#include "game/player/PlayerMovment.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
using Type = Waypoint::WaypointType;

bool IsFlown(Type type) {
    return type == Type::ShootPoint || type == Type::AttractPoint || type == Type::AttractEnemyPoint;
}

// Time-scale steps per frame: into the aim's slow motion, and back to normal speed at once.
constexpr float kSlowDownStep = 0.07f;
constexpr float kSpeedUpStep = 1.0f;
// Fraction per game second with which the body turns to the aimed point.
constexpr float kShootLookSpeed = 3.0f;
}  // namespace

// --- PlayerAim -----------------------------------------------------------------------------

void PlayerAim::Start() { StartCoroutine(CorStart()); }

Routine PlayerAim::CorStart() {
    if (_grapple) _grapple->HookAssigned.Subscribe(this, &PlayerAim::OnHookAssigned);
    WayHandlers::EndWaypointEvent.Subscribe(this, &PlayerAim::OnEndWay);
    WayHandlers::StartWaypoinEvent.Subscribe(this, &PlayerAim::OnStartWay);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &PlayerAim::OnDefeat);
    InputHandlers::ClickEvent.Subscribe(this, &PlayerAim::OnClick);
    _playerMovment = GetComponent<PlayerMovment>();
    _rotationController = GetComponent<RotationController>();

    co_await EndOfFrame{};
    // The route is read only after the first end of frame. If there is no waypoint yet, both
    // references stay empty and the look loop idles until an event fills them.
    if (_playerMovment) _currentWaypoint = _playerMovment->CurrentWaypoint();
    _nextWaypoint = _currentWaypoint ? _currentWaypoint->NextWaypoint() : Ref<Waypoint>();
    StartCoroutine(CorLookAtPoint());
}

void PlayerAim::OnDestroy() { Unsubscribe(); }

void PlayerAim::Unsubscribe() {
    if (_grapple) _grapple->HookAssigned.Unsubscribe(this, &PlayerAim::OnHookAssigned);
    WayHandlers::EndWaypointEvent.Unsubscribe(this, &PlayerAim::OnEndWay);
    WayHandlers::StartWaypoinEvent.Unsubscribe(this, &PlayerAim::OnStartWay);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &PlayerAim::OnDefeat);
    InputHandlers::ClickEvent.Unsubscribe(this, &PlayerAim::OnClick);
}

void PlayerAim::OnStartWay(Waypoint* waypoint) {
    _currentWaypoint = waypoint;
    _nextWaypoint = waypoint->NextWaypoint();
}

void PlayerAim::OnEndWay(Waypoint* waypoint) {
    Ref<Waypoint> next = waypoint->NextWaypoint();
    if (!next) return;
    _currentWaypoint = next;
    _nextWaypoint = next->NextWaypoint();
    // Ends the loop that served the finished waypoint. Left running, it would turn the body a
    // second time in each frame, next to the loop started below.
    StopAllCoroutines();
    if (!IsFlown(next->Type())) {
        StartCoroutine(CorLookAtPoint());
        return;
    }
    StartCoroutine(CorLookAtShootPoint());
    // A hook still out from the last shot is called home before the next one.
    if (_grapple && _grapple->Hook()) {
        // The return runs as the hook's own routine, not as one of this component, so the next
        // StopAllCoroutines here does not cut it short.
        Hook* hook = _grapple->Hook();
        hook->StartCoroutine(hook->CorReturn(0.0f));
    }
}

Routine PlayerAim::CorLookAtShootPoint() {
    // Set before the event is raised, so that a listener which asks Aim() already gets true.
    _aim = true;
    AimStateEvent.Raise(true);  // the jump starts inside this call
    _currentWaypoint->StartWay();
    _aimPoint = _currentWaypoint->transform()->position();
    const float slowDownTime = Time::time() + FlySettings::TimeToSlowTimeScale();
    bool slowing = false;
    while (true) {
        // Tested before the slow-motion step below: once OnHookAssigned has cleared the flag, this
        // routine must not pull the time scale down again. It hands over to the ordinary look loop
        // and ends.
        if (!_aim) {
            StartCoroutine(CorLookAtPoint());
            co_return;
        }
        // The deadline is in game time. Once it has passed, MoveTo is called in every frame,
        // because each call is only one step, while `slowing` keeps the sound to a single play.
        if (Time::time() >= slowDownTime) {
            if (!slowing) PlaySound(Sound::SlowMotion);
            slowing = true;
            TimeScaler::MoveTo(FlySettings::ShootTimeScale(), kSlowDownStep);
        }
        if (_rotationController && _currentWaypoint) _rotationController->LookAtShootPoint(_currentWaypoint.get());
        co_await EndOfFrame{};
    }
}

Routine PlayerAim::CorLookAtPoint() {
    while (!_aim) {
        if (_rotationController && _currentWaypoint) _rotationController->LookAtPoint(_currentWaypoint.get());
        co_await EndOfFrame{};
    }
}

void PlayerAim::OnClick(Vector3) {
    if (_aim && _grapple) _grapple->ShootToPoint(_currentWaypoint.get());
}

void PlayerAim::OnHookAssigned() {
    if (!_currentWaypoint) return;
    const Type type = _currentWaypoint->Type();
    // The hook is also fired during fights, and its arrival there must not send the player flying.
    // Only the three flown kinds get past this line.
    if (type == Type::WalkPoiint || type == Type::FightPoint) return;
    _aim = false;
    if (_playerMovment) _playerMovment->SetWaypoint(_currentWaypoint.get(), true);
    _nextWaypoint = _currentWaypoint->NextWaypoint();
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), kSpeedUpStep);
    AimStateEvent.Raise(false);
}

void PlayerAim::OnDefeat() {
    // Subscriptions go too, not just the routines: a waypoint that ends after the defeat would
    // otherwise start a new look loop. OnDestroy later runs the same removal again.
    StopAllCoroutines();
    Unsubscribe();
}

// --- RotationController --------------------------------------------------------------------

bool RotationController::LooksAlongItsPath(const Waypoint& waypoint) {
    // Taken as a point, the curve's direction would turn the player round.
    const Type type = waypoint.Type();
    return waypoint.PointViewMode() == Waypoint::ViewMode::ToWayAlign &&
           (type == Type::WalkPoiint || type == Type::ShootPoint);
}

void RotationController::LookAtPoint(Waypoint* currentWaypoint) {
    Transform* body = transform();
    // With a view speed of 5 and dt = 0.02 the body makes 0.1 of the remaining turn. The cap at 1
    // keeps a long frame from turning it past the goal.
    const float fraction = std::min(1.0f, Time::deltaTime() * currentWaypoint->ViewSpeed());
    const Vector3 look = currentWaypoint->GetLookTransform();
    // kLookForward and kLookDontRotate are markers, not places, so both are tested before `look`
    // is used as a point or a direction.
    if (Equal(look, Waypoint::kLookForward)) {
        body->rotation(Lerp(body->rotation(), LookRotation(kForward, kUp), fraction));
        return;
    }
    if (Equal(look, Waypoint::kLookDontRotate)) return;
    const bool alongPath = RotationController::LooksAlongItsPath(*currentWaypoint);
    // A point has to be made relative to the body: from (0, 0, 10), a look point of (0, 0, 15)
    // gives the direction (0, 0, 5). An answer along the path is a direction already, and
    // subtracting the position would spoil it.
    Vector3 direction = alongPath ? look : look - body->position();
    if (currentWaypoint->FixedY()) direction.y = 0.0f;
    if (alongPath && Equal(direction, kZero)) return;  // a path going straight up: keep the heading
    body->rotation(Lerp(body->rotation(), LookRotation(direction, kUp), fraction));
}

void RotationController::LookAtShootPoint(Waypoint* currentWaypoint) {
    Transform* body = transform();
    const float fraction = std::min(1.0f, Time::deltaTime() * kShootLookSpeed);
    // The height difference is kept here, whatever the waypoint's FixedY says, so the body also
    // tilts towards a point above or below it.
    const Vector3 direction = currentWaypoint->transform()->position() - body->position();
    body->rotation(Lerp(body->rotation(), LookRotation(direction, kUp), fraction));
}

}  // namespace game
