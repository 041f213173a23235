/*
 * Turns route, level and grapple events into animator flags for the camera and the arms, and eases
 * the camera after a target node each frame. Both components listen to the same waypoint event, so
 * a new kind of waypoint needs a case in each switch. The camera has two stages: until a defeat it
 * chases the node made in Start, afterwards the vantage node, with its animator off. Every
 * subscription taken in Start or Init has its match in OnDestroy, and the two lists must stay
 * equal.
 */
#include "game/player/CameraController.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Hook.h"
#include "game/grapple/IHit.h"
#include "game/player/PlayerMovment.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
using Type = Waypoint::WaypointType;

// Fractions per game second: the camera settles, it does not snap.
constexpr float kFollowSpeed = 5.0f;
constexpr float kTurnSpeed = 4.0f;
}  // namespace

// --- CameraController ----------------------------------------------------------------------

void CameraController::Start() {
    GameObject* node = GameObject::Create(gameObject()->name() + "Default");
    // The node is the camera's sibling, not its child: hung under the camera it would move along
    // with it, and the easing would chase a goal that keeps running away. The pose is written
    // after the parenting, so the node ends up exactly where the camera stands.
    node->transform()->SetParent(transform()->parent(), false);
    node->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    _defaultTransform = node->transform();
    _currentTransform = _defaultTransform;
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &CameraController::OnDefeat);
    WayHandlers::StartWaypoinEvent.Subscribe(this, &CameraController::OnStartWay);
    _animator = GetComponent<Animator>();
}

void CameraController::OnDestroy() {
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &CameraController::OnDefeat);
    WayHandlers::StartWaypoinEvent.Unsubscribe(this, &CameraController::OnStartWay);
}

void CameraController::Update() {
    if (!_currentTransform) return;
    const float dt = Time::deltaTime();
    Transform* camera = transform();
    const Vector3 p = camera->position();
    // A fixed share of the remaining gap per frame: at dt = 0.02 the share is 5 × 0.02 = 0.1, so a
    // gap of 2 units shrinks to 1.8. From dt = 0.2 upwards the clamp gives 1 and the camera lands
    // on the node instead of overshooting it.
    camera->position(p + (_currentTransform->position() - p) * Clamp01(kFollowSpeed * dt));
    Quaternion target = _currentTransform->rotation();
    // Measured from the position just written above, so the view direction fits the place the
    // camera has in this frame. Without a `_player` the camera takes the node's own rotation.
    if (_isDefeet && _player) target = LookRotation(Normalize(_player->position() - camera->position()), kUp);
    camera->rotation(Lerp(camera->rotation(), target, std::min(1.0f, kTurnSpeed * dt)));
}

void CameraController::OnStartWay(Waypoint* waypoint) {
    if (!_animator) return;
    switch (waypoint->Type()) {
        case Type::WalkPoiint:
            _animator->SetBool("Move", true);
            _animator->SetBool("Fly", false);
            break;
        case Type::FightPoint:
            _animator->SetBool("Move", false);
            _animator->SetBool("Fly", false);
            break;
        case Type::ShootPoint:
        case Type::AttractPoint:
        case Type::AttractEnemyPoint:
            _animator->SetBool("Move", true);
            _animator->SetBool("Fly", true);
            break;
    }
}

void CameraController::OnDefeat() {
    // If the scene sets no vantage node, this leaves the target empty and Update returns at its
    // first check: the camera then stays where it was.
    _currentTransform = _defeatTransform;
    if (_animator) _animator->enabled(false);  // from now on only this component moves the camera
    _isDefeet = true;
}

// --- HandAnimator --------------------------------------------------------------------------

void HandAnimator::Awake() { Init(); }

void HandAnimator::Init() {
    WayHandlers::StartWaypoinEvent.Subscribe(this, &HandAnimator::OnStartWaypoint);
    WayHandlers::EndWaypointEvent.Subscribe(this, &HandAnimator::OnEndWaypoint);
    LevelHandlers::WinLevelEvent.Subscribe(this, &HandAnimator::OnEndLevel);
    // The handler is virtual, and a call through a member pointer still reaches the override.
    // LeftHandAnimator therefore gets the event through this one subscription and must not add its
    // own.
    if (_hook) _hook->HookIsBackEvent.Subscribe(this, &HandAnimator::OnHookIsBack);
    if (_playerMovment) _playerMovment->JumpEvent.Subscribe(this, &HandAnimator::OnJump);
}

void HandAnimator::OnDestroy() {
    WayHandlers::StartWaypoinEvent.Unsubscribe(this, &HandAnimator::OnStartWaypoint);
    WayHandlers::EndWaypointEvent.Unsubscribe(this, &HandAnimator::OnEndWaypoint);
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &HandAnimator::OnEndLevel);
    if (_hook) _hook->HookIsBackEvent.Unsubscribe(this, &HandAnimator::OnHookIsBack);
    if (_playerMovment) _playerMovment->JumpEvent.Unsubscribe(this, &HandAnimator::OnJump);
}

void HandAnimator::OnStartWaypoint(Waypoint* waypoint) {
    if (!_animator) return;
    switch (waypoint->Type()) {
        case Type::ShootPoint:
            _animator->SetBool("Fly", true);
            _animator->SetBool("Move", true);
            break;
        case Type::AttractPoint:
            // A trigger stays set until the animator consumes it, so a jump left over from earlier
            // could play in the middle of this waypoint. A ShootPoint does not clear it and lets a
            // pending jump play.
            _animator->ResetTrigger("Jump");
            _animator->SetBool("Fly", true);
            _animator->SetBool("Move", true);
            break;
        case Type::WalkPoiint:
            _animator->ResetTrigger("Jump");
            _animator->SetBool("Fly", false);
            _animator->SetBool("Move", true);
            break;
        case Type::FightPoint:
            _animator->ResetTrigger("Jump");
            _animator->SetBool("Fly", false);
            _animator->SetBool("Move", false);
            break;
        case Type::AttractEnemyPoint:
            break;  // the arm keeps what the last waypoint left
    }
}

void HandAnimator::OnEndWaypoint(Waypoint* waypoint) {
    if (waypoint->NextWaypoint() || !_animator) return;
    _animator->SetBool("Fly", false);
    _animator->SetBool("Move", false);
}

void HandAnimator::OnEndLevel() {
    if (!_animator) return;
    _animator->SetBool("Fly", false);
    _animator->SetBool("Move", false);
}

void HandAnimator::OnJump() {
    if (_animator) _animator->SetTrigger("Jump");
}

void HandAnimator::OnHookIsBack(IInHandObject* inHandObject) {
    if (!inHandObject || !_animator) return;
    if (inHandObject->GetConnectAction() == InHandAction::HandConnectAnimation) _animator->SetTrigger("Connected");
}

}  // namespace game
