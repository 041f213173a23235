#include "game/player/PlayerMovment.h"

#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
using Type = Waypoint::WaypointType;

bool IsFlown(Type type) {
    return type == Type::ShootPoint || type == Type::AttractPoint || type == Type::AttractEnemyPoint;
}

// The arc's upward speed is offset so that a jump of 15 rises at 10.5 units per second.
constexpr float kJumpLift = 4.5f;

// What the player can stand on: the ground and scenery layer, never a trigger.
constexpr LayerMask kGround = LayerMask::Of(0);
// World units: the player's position is its feet, so the ray starts a little above them; a drop
// deeper than a step is an edge.
constexpr float kFeetClearance = 0.5f;
constexpr float kStepDown = 0.5f;
constexpr float kEdgeMargin = 1.0f;

// Height of the surface under `feet`, if there is one.
bool SurfaceBelow(Vector3 feet, float& height) {
    RaycastHit hit;
    if (!Physics::Raycast(feet + kUp * kFeetClearance, -kUp, hit, Physics::Infinity, kGround,
                          QueryTriggerInteraction::Ignore))
        return false;
    height = hit.point.y;
    return true;
}

// Whether the surface at `floor` height still lies under the point (x, z) of `feet`.
bool StandsOver(Vector3 feet, float floor) {
    const Vector3 from(feet.x, floor + kFeetClearance, feet.z);
    RaycastHit hit;
    return Physics::Raycast(from, -kUp, hit, kFeetClearance + kStepDown, kGround, QueryTriggerInteraction::Ignore);
}
}  // namespace

// --- PlayerMovment -------------------------------------------------------------------------

void PlayerMovment::Start() { StartCoroutine(CorStart()); }

Routine PlayerMovment::CorStart() {
    _playerAim = GetComponent<PlayerAim>();
    _jumpController = GetComponent<MoveController>();
    WayHandlers::EndWaypointEvent.Subscribe(this, &PlayerMovment::OnEndWaypoint);
    if (_playerAim) _playerAim->AimStateEvent.Subscribe(this, &PlayerMovment::OnStartAim);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &PlayerMovment::OnDefeat);
    while (!enabled()) co_await EndOfFrame{};
    FIghtHandlers::StartFightEvent.Subscribe(this, &PlayerMovment::OnStartFight);
    FIghtHandlers::EndFightEvent.Subscribe(this, &PlayerMovment::OnEndFight);
    SetWaypoint(_currentWayPoint.get(), true);
}

void PlayerMovment::OnDestroy() {
    WayHandlers::EndWaypointEvent.Unsubscribe(this, &PlayerMovment::OnEndWaypoint);
    if (_playerAim) _playerAim->AimStateEvent.Unsubscribe(this, &PlayerMovment::OnStartAim);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &PlayerMovment::OnDefeat);
    FIghtHandlers::StartFightEvent.Unsubscribe(this, &PlayerMovment::OnStartFight);
    FIghtHandlers::EndFightEvent.Unsubscribe(this, &PlayerMovment::OnEndFight);
}

void PlayerMovment::SetWaypoint(Waypoint* waypoint, bool move) {
    _move = false;  // a running move routine ends at its next step
    if (!waypoint) return;
    _currentWayPoint = waypoint;
    const Type type = waypoint->Type();
    if (type == Type::WalkPoiint) {
        _fly = false;
        waypoint->StartWay();
        OnGrounEvent.Raise();
        StopAllCoroutines();
        StartCoroutine(CorMove());
    } else if (type == Type::FightPoint) {
        _fly = false;
        waypoint->StartWay();
        OnGrounEvent.Raise();
        _move = false;
    } else if (IsFlown(type)) {
        // The aim starts a flown waypoint; here it only becomes the one to travel.
        _fly = true;
        _currentAttractSpeed = _attractSpeed;
        OnFlyEvent.Raise();
        if (move) {
            StopAllCoroutines();
            StartCoroutine(CorMove());
        }
    }
    if (Ref<Waypoint> next = waypoint->NextWaypoint()) _jumpNextPoint = IsFlown(next->Type());
}

void PlayerMovment::Jump() {
    _jumpNextPoint = false;
    JumpEvent.Raise();
}

Routine PlayerMovment::CorMove() {
    _move = true;
    while (_move && _currentWayPoint) {
        MoveStep();
        co_await EndOfFrame{};
    }
}

void PlayerMovment::MoveStep() {
    // Held for the whole step: asking for the way target may end the waypoint and move on.
    Ref<Waypoint> waypoint = _currentWayPoint;
    Transform* body = transform();
    const Vector3 p = body->position();
    const float dt = Time::deltaTime();
    switch (waypoint->Type()) {
        case Type::ShootPoint: {
            Vector3 target = waypoint->GetWayTransform(_flySpeed);
            body->position(p + (target - p) * Clamp01(_lerpSpeed * dt));
            break;
        }
        case Type::AttractPoint:
        case Type::AttractEnemyPoint: {
            Vector3 target = waypoint->GetWayTransform(_attractSpeed);
            body->position(MoveTowards(p, target, _currentAttractSpeed * dt));
            break;
        }
        case Type::WalkPoiint: {
            Vector3 target = waypoint->GetWayTransform(_walkSpeed);
            Vector3 next = p + (target - p) * Clamp01(_lerpSpeed * dt);
            body->position(next);
            Ref<Transform> last = waypoint ? waypoint->LastPoint() : Ref<Transform>();
            if (_jumpNextPoint && last && Distance(last->position(), next) <= _distanceToStartJump) {
                _jumpNextPoint = false;
                JumpEvent.Raise();
            }
            break;
        }
        case Type::FightPoint:
            break;
    }
}

void PlayerMovment::OnEndWaypoint(Waypoint* waypoint) {
    if (Ref<Waypoint> next = waypoint->NextWaypoint()) {
        SetWaypoint(next.get(), false);
    } else {
        _currentWayPoint = nullptr;  // the move routine ends at its next step
    }
}

void PlayerMovment::OnDefeat() { StopAllCoroutines(); }

void PlayerMovment::OnStartAim(bool value) {
    if (value && _jumpController) _jumpController->Jump(_jumpForce, _speedForce, _velocity);
}

void PlayerMovment::OnStartFight(Waypoint* waypoint) {
    if (waypoint->Type() != Type::AttractEnemyPoint) return;
    _inFight = true;
    StartCoroutine(CorControllAttractSpeed(waypoint->transform()->position()));
}

void PlayerMovment::OnEndFight(Waypoint*) { _inFight = false; }

Routine PlayerMovment::CorControllAttractSpeed(Vector3 target) {
    // Per physics step, so the pull slows down smoothly as the player closes in.
    while (_inFight) {
        _currentAttractSpeed = _attractSpeed * (Distance(transform()->position(), target) / _attractSpeedDivider);
        co_await NextFixedStep{};
    }
}

// --- MoveController ------------------------------------------------------------------------

void MoveController::Start() { _playerAim = GetComponent<PlayerAim>(); }

void MoveController::Jump(float jumpForce, float speedForce, float gravity) {
    if (!_playerAim) _playerAim = GetComponent<PlayerAim>();  // asked before its own start
    StartCoroutine(CorJump(jumpForce, speedForce, gravity));
}

Routine MoveController::CorJump(float jumpForce, float speedForce, float gravity) {
    // Game time throughout: the slow motion of aiming stretches the time allowed in real time.
    const float endTime = Time::time() + FlySettings::TimeToShoot();
    float up = jumpForce;
    // The jump comes down on what the player jumped from; with nothing below it falls freely.
    float floor = 0.0f;
    const bool grounded = SurfaceBelow(transform()->position(), floor);
    bool landed = false;
    while (true) {
        if (!_playerAim || !_playerAim->Aim()) co_return;
        if (Time::time() >= endTime) {
            if (Player* player = GetComponent<Player>()) player->Kill(0.0f);
            co_return;
        }
        if (!landed) {
            const float dt = Time::deltaTime();
            Transform* body = transform();
            const Vector3 p = body->position();
            const Vector3 drift = body->forward() * (speedForce * dt);
            Vector3 next = p + drift;
            // It drifts no nearer the edge of what it jumped from than a body's length: the aim
            // is lost on the roof, not in the street below it, and the body falls on the roof.
            const Vector3 ahead = Normalize(Vector3(drift.x, 0.0f, drift.z)) * kEdgeMargin;
            if (grounded && !StandsOver(next + ahead, floor)) next = Vector3(p.x, next.y, p.z);
            next += body->up() * ((up - kJumpLift) * dt);
            up = MoveTowards(up, -gravity, gravity * dt);
            if (grounded && next.y <= floor) {
                next.y = floor;
                landed = true;  // it stands there until the hook arrives or the aim runs out
            }
            body->position(next);
        }
        co_await EndOfFrame{};
    }
}

}  // namespace game
