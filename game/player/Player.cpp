#include "game/player/Player.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Rope.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerAim.h"
#include "game/player/PlayerMovment.h"
#include "game/ragdoll/RagdollController.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
// Sent off backwards: the body falls away from where the player was heading.
const Vector3 kRagdollPush{0, 0, -20};
}  // namespace

// --- Player --------------------------------------------------------------------------------

void Player::Start() { StartCoroutine(CorStart()); }

Routine Player::CorStart() {
    _playerAim = GetComponent<class PlayerAim>();
    _playerMovment = GetComponent<class PlayerMovment>();
    if (!_playerMovment) co_return;  // a stand-in body: someone else moves it

    Ref<Waypoint> first = _playerMovment->_currentWayPoint;
    if (first) transform()->position(first->GetWayTransform(1.0f));
    // Switched off before their own starts, so nothing moves before the level's first tap.
    if (_playerAim) _playerAim->enabled(false);
    _playerMovment->enabled(false);
    LevelHandlers::StartLevelEvent.Subscribe(this, &Player::OnStartLevel);
    WayHandlers::EndWaypointEvent.Subscribe(this, &Player::OnEndWaypoint);

    co_await EndOfFrame{};
    if (!_rotateOnStart || !first) co_return;
    Vector3 look = first->GetLookTransform();
    if (!RotationController::LooksAlongItsPath(*first)) look -= transform()->position();
    if (Equal(look, kZero)) co_return;
    if (first->FixedY()) look.y = 0.0f;
    transform()->rotation(LookRotation(look, kUp));
}

void Player::OnStartLevel() {
    if (_playerAim) _playerAim->enabled(true);
    if (_playerMovment) _playerMovment->enabled(true);
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &Player::OnStartLevel);
}

void Player::OnEndWaypoint(Waypoint* waypoint) {
    if (!waypoint->NextWaypoint()) LevelHandlers::Win();
}

void Player::Kill(float timeToActivateRagdoll) {
    if (!_alive) return;
    _alive = false;
    LevelHandlers::Defeat();
    if (_body) _body->SetActive(true);
    HideFirstPersonView();
    StartCoroutine(CorPushRagdoll(timeToActivateRagdoll));
}

void Player::HideFirstPersonView() {
    // The camera leaves the eye to watch the body: the arms (with the launcher and the hook) and
    // the rope would hang in front of it.
    for (HandAnimator* arm : GetComponentsInChildren<HandAnimator>()) arm->gameObject()->SetActive(false);
    for (Rope* rope : GetComponentsInChildren<Rope>()) rope->gameObject()->SetActive(false);
}

Routine Player::CorPushRagdoll(float timeToActivateRagdoll) {
    co_await WaitForSeconds{timeToActivateRagdoll};
    if (!_ragdollController) co_return;
    _ragdollController->ActivateRagdoll();
    _ragdollController->PushRagdoll(kRagdollPush);
}

void Player::OnDestroy() {
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &Player::OnStartLevel);
    WayHandlers::EndWaypointEvent.Unsubscribe(this, &Player::OnEndWaypoint);
}

// --- General -------------------------------------------------------------------------------

void General::Awake() {
    Instance = this;
    _player = FindObjectOfType<class Player>();
}

}  // namespace game
