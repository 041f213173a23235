#include "game/grapple/Hook.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "game/frame/Sound.h"
#include "game/grapple/IHit.h"

namespace game {

namespace {
constexpr int kHeldSlots = 2;  // children it may take in play beyond those it is loaded with
// A shot has arrived once the hook is this close to its target (world units).
constexpr float kArriveDistance = 1.0f;
// A fight shot flies at a quarter of the route speed; in a fight the hook returns at an eighth.
constexpr float kFightShotSpeedFactor = 0.25f;
constexpr float kFightReturnSpeedFactor = 0.125f;

// Moves `node` towards `target` by at most `maxDistance`; true when it is there: when this step
// reaches the target, or when the position read back equals it. Both are needed: far from the
// origin, a world position written under a turned parent reads back a few float steps off, so
// equality alone would never pass and leave the hook on its way home for ever; and a step that
// falls a hair short of the target still arrives, as it always did, without a frame more.
bool MoveTowardsPoint(Transform* node, Vector3 target, float maxDistance) {
    const Vector3 from = node->position();
    node->position(MoveTowards(from, target, maxDistance));
    return Distance(from, target) <= maxDistance || Equal(node->position(), target);
}
}  // namespace

// --- Hook ----------------------------------------------------------------------------------

void Hook::Start() {
    transform()->ReserveChildren(kHeldSlots);
    // The home rides with the arm: a node beside the hook, under the same parent.
    GameObject* home = GameObject::Create(gameObject()->name() + "Home");
    home->transform()->SetParent(transform()->parent(), false);
    home->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
    _startTransform = home->transform();
    transform()->position(home->transform()->position());
    _currentSpeed = _speed;
    FIghtHandlers::StartFightEvent.Subscribe(this, &Hook::OnStartFight);
    FIghtHandlers::EndFightEvent.Subscribe(this, &Hook::OnEndFight);
}

void Hook::OnDestroy() {
    FIghtHandlers::StartFightEvent.Unsubscribe(this, &Hook::OnStartFight);
    FIghtHandlers::EndFightEvent.Unsubscribe(this, &Hook::OnEndFight);
}

void Hook::OnStartFight(Waypoint*) { _currentSpeed = _speed * kFightReturnSpeedFactor; }

void Hook::OnEndFight(Waypoint*) { _currentSpeed = _speed; }

IInHandObject* Hook::InHandObject() const { return _inHandObject.get(); }

void Hook::SetHookState(bool value) {
    if (_openHook) _openHook->SetActive(value);
    if (_lockedHook) _lockedHook->SetActive(!value);
}

void Hook::Shoot(Transform* shootTransform) {
    if (_shoot || _returning) {
        // The player tapped while the last shot is still out: it leaves as soon as the hook is home.
        _waitingShot = shootTransform;
        return;
    }
    _waitingShot = nullptr;
    ++_shotCount;
    _shootTransform = shootTransform;
    StartCoroutine(CorShootToPoint());
    _assigned = false;
    SetHookState(true);
    HookShootEvent.Raise();
    PlaySound(Sound::HookShot);
}

Routine Hook::CorShootToPoint() {
    _shoot = true;
    _calm = false;
    // Keeps following the waypoint's node until the return routine clears `_shoot`.
    while (_shoot && _shootTransform) {
        const Vector3 target = _shootTransform->position();
        MoveTowardsPoint(transform(), target, _speed * Time::deltaTime());
        if (!_assigned && Distance(transform()->position(), target) <= kArriveDistance) {
            _assigned = true;
            PlaySound(Sound::HookCatch);
            HookAssigned.Raise();
            StartCoroutine(CorReturn(_returnHookDelay));
        }
        co_await EndOfFrame{};
    }
}

bool Hook::TryShoot(Vector3 shootVecotr, IHit* hit) {
    if (_shoot || _returning) return false;
    if (Time::time() < _timeNextShoot) return false;
    StopAllCoroutines();  // a pending return is dropped
    ++_shotCount;
    StartCoroutine(CorShoot(shootVecotr, hit));
    HookShootEvent.Raise();
    PlaySound(Sound::HookShot);
    SetHookState(true);
    _timeNextShoot = Time::time() + _shootDelay;
    return true;
}

Routine Hook::CorShoot(Vector3 shootVector, InterfaceRef<IHit> targetHit) {
    // The target is asked through its component's handle: once that is gone, so is the target.
    auto targetAlive = [&] { return targetHit && targetHit->GetObject(); };
    _shoot = true;
    _calm = false;
    while (true) {
        Vector3 target = shootVector;
        if (targetAlive())
            if (Transform* connect = targetHit->GetConnectTransform()) target = connect->position();
        MoveTowardsPoint(transform(), target, _speed * kFightShotSpeedFactor * Time::deltaTime());
        if (Distance(transform()->position(), target) <= kArriveDistance) break;
        co_await EndOfFrame{};
    }
    HookAssigned.Raise();
    StartCoroutine(CorReturn(0.0f));
    if (!targetAlive()) co_return;
    IInHandObject* inHandObject = targetHit->GetInHandObject();
    if (!inHandObject || !inHandObject->TryConnectToHook(this)) co_return;
    PlaySound(Sound::HookCatch);
    HookConnectEvent.Raise(inHandObject);
    _inHandObject = inHandObject;
}

void Hook::Return() {
    _waitingShot = nullptr;
    StartCoroutine(CorReturn(0.0f));
}

Routine Hook::CorReturn(float delay) {
    // The aim calls the hook home as it begins; a tap in the frames before that call wakes must
    // not be undone by it.
    const int shot = _shotCount;
    co_await WaitForSeconds{delay};
    if (shot != _shotCount) co_return;
    if (_calm || _returning) {
        co_await NextFrame{};
        if (shot != _shotCount) co_return;
    }
    _returning = true;
    _shoot = false;
    while (_returning && _startTransform) {
        const Vector3 home = _startTransform->position();
        if (MoveTowardsPoint(transform(), home, _currentSpeed * Time::deltaTime())) {
            SetHookState(false);
            _returning = false;
            if (_waitingShot && !InHandObject()) {
                // Straight out again: the grapple stays busy with the shot it took.
                _calm = true;
                Shoot(_waitingShot.get());
                co_return;
            }
            HookIsBackEvent.Raise(InHandObject());
            _inHandObject = nullptr;
            _calm = true;
            co_return;
        }
        co_await EndOfFrame{};
    }
}

// --- HookMovment ---------------------------------------------------------------------------

void HookMovment::ShootToPoint(Transform* shootTransform, float speed) {
    StartCoroutine(CorShootToPoint(shootTransform, speed));
}

void HookMovment::Return(Transform* startTransform, float currentSpeed) {
    StartCoroutine(CorReturn(startTransform, currentSpeed));
}

Routine HookMovment::CorShootToPoint(Ref<Transform> shootTransform, float speed) {
    while (shootTransform) {
        MoveTowardsPoint(transform(), shootTransform->position(), speed * Time::deltaTime());
        if (Distance(transform()->position(), shootTransform->position()) <= kArriveDistance) {
            PointAssigned.Raise();
            co_return;
        }
        co_await EndOfFrame{};
    }
}

Routine HookMovment::CorReturn(Ref<Transform> startTransform, float currentSpeed) {
    while (startTransform) {
        Log::Info("returning");
        if (MoveTowardsPoint(transform(), startTransform->position(), currentSpeed * Time::deltaTime())) {
            IsBack.Raise();
            co_return;
        }
        co_await EndOfFrame{};
    }
}

}  // namespace game
