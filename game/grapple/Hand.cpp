#include "game/grapple/Hand.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/frame/Handlers.h"
#include "game/frame/Sound.h"
#include "game/grapple/Hook.h"
#include "game/player/PlayerFightController.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
using Type = Waypoint::WaypointType;

constexpr int kHeldSlots = 2;  // children it may take in play beyond those it is loaded with
constexpr float kMoveToHandSpeed = 3.0f;  // world units per game second
constexpr float kTurnToHandSpeed = 4.0f;  // fraction of the turn per game second
constexpr float kModelTurnSpeed = 3.0f;   // fraction of the turn per game second
constexpr float kThrowableAfter = 0.3f;   // game s from arrival to the first throw
constexpr float kBackToIdleWait = 0.3f;   // game s from turning back to rest to the next throw
constexpr float kWeaponAimDistance = 50.0f;
}  // namespace

// --- start-up and the frame ----------------------------------------------------------------

void Hand::Start() {
    transform()->ReserveChildren(kHeldSlots);
    WayHandlers::StartWaypoinEvent.Subscribe(this, &Hand::StartWayPoint);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &Hand::OnDefeat);
    FIghtHandlers::StartFightEvent.Subscribe(this, &Hand::OnStartFight);
    if (_hook) _hook->HookConnectEvent.Subscribe(this, &Hand::OnHookConnected);
    if (_playerFightController) _playerFightController->HitEvent.Subscribe(this, &Hand::OnHit);
    _handAnimator = GetComponent<Animator>();
    if (_meshAnimator) _idleRotation = _currentRotation = _meshAnimator->transform()->localRotation();
}

void Hand::OnDestroy() {
    WayHandlers::StartWaypoinEvent.Unsubscribe(this, &Hand::StartWayPoint);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &Hand::OnDefeat);
    FIghtHandlers::StartFightEvent.Unsubscribe(this, &Hand::OnStartFight);
    if (_hook) _hook->HookConnectEvent.Unsubscribe(this, &Hand::OnHookConnected);
    if (_playerFightController) _playerFightController->HitEvent.Unsubscribe(this, &Hand::OnHit);
}

void Hand::Update() {
    if (!_meshAnimator) return;
    Transform* model = _meshAnimator->transform();
    const float f = std::min(1.0f, kModelTurnSpeed * Time::deltaTime());
    model->localRotation(Lerp(model->localRotation(), _currentRotation, f));
}

void Hand::Trigger(bool onHand, bool onMesh, const char* name) {
    if (onHand && _handAnimator) _handAnimator->SetTrigger(name);
    if (onMesh && _meshAnimator) _meshAnimator->SetTrigger(name);
}

// --- catching and taking -------------------------------------------------------------------

void Hand::OnHookConnected(IInHandObject* object) {
    if (!object) return;
    if (object->GetHookConnectAction() == HookConnectAction::StartHit) {
        RaiseFist();  // pulled in to be struck, not to be held
        return;
    }
    _waitConnect = true;
    Trigger(false, true, "Grap");
    _currentRotation = _figtRotation;
}

void Hand::Connect(IInHandObject* inHandObject) {
    // Switched off by a defeat: the hook may still come home with a catch, but nothing takes it.
    if (!gameObject()->activeInHierarchy()) return;
    if (!inHandObject || !inHandObject->GetObject()) {
        Trigger(false, true, "Disconnect");
        return;
    }
    switch (inHandObject->GetConnectAction()) {
        case InHandAction::HandConnectAnimation:
            _inHandObject = inHandObject;
            inHandObject->GetObject()->transform()->SetParent(transform());
            _IsAvilableShoot = false;
            _isConnected = true;
            StartCoroutine(CorMoveToHand());
            break;
        case InHandAction::HideHand:
            // The object brings itself to the in-hand node; the arm makes room for it.
            Trigger(true, false, "Hide");
            _inHandObject = inHandObject;
            _IsAvilableShoot = false;
            _isConnected = true;
            break;
        case InHandAction::Throw:
        case InHandAction::None:
            break;
    }
}

Routine Hand::CorMoveToHand() {
    _waitConnect = false;
    Trigger(true, true, "Connected");
    Ref<Transform> node = _inHandObject->GetObject()->transform();
    while (_isConnected) {
        if (!node || !_inHandObject) {
            Forget();
            co_return;
        }
        const float dt = Time::deltaTime();
        const Vector3 from = node->position(), to = transform()->position();
        node->position(MoveTowards(from, to, kMoveToHandSpeed * dt));
        node->rotation(Lerp(node->rotation(), transform()->rotation(), std::min(1.0f, kTurnToHandSpeed * dt)));
        // Arrived when this step reached the hand, or when the position read back equals the
        // hand's: far from the origin that read-back is a few float steps off under the turned
        // arm and would never equal it, and a step a hair short still arrives without a frame more.
        if (Distance(from, to) <= kMoveToHandSpeed * dt || Equal(node->position(), to)) {
            _inHandObject->ConnectToHand(this);
            ShootAvilableEvent.Raise();
            co_await WaitForSeconds{kThrowableAfter};
            _IsAvilableShoot = true;
            co_return;
        }
        co_await EndOfFrame{};
    }
}

void Hand::StopConnect() {
    if (!_waitConnect) return;
    Trigger(true, true, "Disconnect");
    _currentRotation = _idleRotation;
    Log::Info("hand disconneceted");
    _waitConnect = false;
}

// --- using and letting go ------------------------------------------------------------------

void Hand::Shoot() {
    if (_IsShoots || Time::time() < _timeNextThrow || !_isConnected) return;
    if (!_inHandObject || !_inHandObject->GetObject()) {
        Forget();
        return;
    }
    Camera* camera = Camera::main();
    if (!camera) return;
    Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    ray.origin = transform()->position();
    const Vector3 d = ray.direction;

    switch (_inHandObject->GetShootAction(d)) {
        case WeaponShootAction::Shoot: {
            RaycastHit hit;
            const LayerMask mask{~_ignorRaycast.value};
            if (Physics::Raycast(camera->transform()->position(), d, hit, kWeaponAimDistance, mask))
                _inHandObject->ShootPoint(hit.point);
            else
                _inHandObject->ShootDiraction(d * _throwForce, 1, 0);
            break;
        }
        case WeaponShootAction::throwWithoutAnimation:
            _IsAvilableShoot = true;
            _isConnected = false;
            _inHandObject->ShootDiraction(d, 1, 0);
            Trigger(true, true, "Reset");
            break;
        case WeaponShootAction::Throw:
            if (!_IsAvilableShoot) break;
            _timeNextThrow = Time::time() + _throwDelay;
            _IsShoots = true;
            StopAllCoroutines();
            StartCoroutine(CorShoot(d * _throwForce));
            break;
        case WeaponShootAction::None:
            break;
    }
}

Routine Hand::CorShoot(Vector3 diraction) {
    Trigger(true, false, "Throw");
    co_await WaitForSeconds{_startAniamtionDelay};
    Trigger(false, true, "Throw");
    co_await WaitForSeconds{_throwAfterAnimationDelay};
    if (_inHandObject) {
        _inHandObject->ShootDiraction(diraction, 1, 0);
        PlaySound(Sound::Throw);
    }
    _isConnected = false;
    co_await WaitForSeconds{_gotToIdleRotationDelay};
    _currentRotation = _idleRotation;
    co_await WaitForSeconds{kBackToIdleWait};
    _IsShoots = false;
}

void Hand::Drop() {
    if (!_isConnected) return;
    if (_inHandObject) _inHandObject->Drop(true);
    StopAllCoroutines();
    // A throw cut short here would otherwise keep the hand throwing for the rest of the level.
    _IsShoots = false;
    Forget();
}

void Hand::RaiseFist() {
    Trigger(true, false, "HitStart");
    Trigger(false, true, "Hit");
}

void Hand::Forget() {
    _isConnected = false;
    _inHandObject = nullptr;
    Trigger(true, true, "Reset");
}

// --- the route's and the fight's news ------------------------------------------------------

void Hand::OnHit(bool) {
    Trigger(true, false, "Hit");
    Trigger(false, true, "HitEnd");
}

void Hand::OnStartFight(Waypoint* waypoint) {
    if (!waypoint || waypoint->Type() != Type::AttractEnemyPoint) return;
    RaiseFist();
}

void Hand::StartWayPoint(Waypoint*) {
    if (_isConnected) Drop();
}

void Hand::OnDefeat() { gameObject()->SetActive(false); }

void RegisterHandTypes() {
    Types::Add<Hand>("Hand")
        .Field("_meshAnimator", &Hand::_meshAnimator)
        .Field("_playerFightController", &Hand::_playerFightController)
        .Field("_hook", &Hand::_hook)
        .Field("_idleRotation", &Hand::_idleRotation)
        .Field("_figtRotation", &Hand::_figtRotation)
        .Field("_inHandTransform", &Hand::_inHandTransform)
        .Field("_throwForce", &Hand::_throwForce, Range::Between(0, 1000))
        .Field("_ignorRaycast", &Hand::_ignorRaycast)
        .Field("_handAnimator", &Hand::_handAnimator)
        .Field("_currentRotation", &Hand::_currentRotation)
        .Field("_isConnected", &Hand::_isConnected)
        .Field("_IsAvilableShoot", &Hand::_IsAvilableShoot)
        .Field("_IsShoots", &Hand::_IsShoots)
        .Field("_throwDelay", &Hand::_throwDelay, Range::Between(0, 3600))
        .Field("_timeNextThrow", &Hand::_timeNextThrow, Range::Between(0, 1e9))
        .Field("_waitConnect", &Hand::_waitConnect)
        .Field("_startAniamtionDelay", &Hand::_startAniamtionDelay, Range::Between(0, 3600))
        .Field("_throwAfterAnimationDelay", &Hand::_throwAfterAnimationDelay, Range::Between(0, 3600))
        .Field("_gotToIdleRotationDelay", &Hand::_gotToIdleRotationDelay, Range::Between(0, 3600))
        .Method("StopConnect", &Hand::StopConnect)
        .Method("Shoot", &Hand::Shoot)
        .Method("Drop", &Hand::Drop);
}

}  // namespace game
