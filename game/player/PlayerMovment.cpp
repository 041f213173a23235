#include "game/player/PlayerMovment.h"

#include "engine/core/Time.h"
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
    while (true) {
        if (!_playerAim || !_playerAim->Aim()) co_return;
        if (Time::time() >= endTime) {
            if (Player* player = GetComponent<Player>()) player->Kill(0.0f);
            co_return;
        }
        const float dt = Time::deltaTime();
        Transform* body = transform();
        body->position(body->position() + body->forward() * (speedForce * dt));
        body->position(body->position() + body->up() * ((up - kJumpLift) * dt));
        up = MoveTowards(up, -gravity, gravity * dt);
        co_await EndOfFrame{};
    }
}

}  // namespace game
