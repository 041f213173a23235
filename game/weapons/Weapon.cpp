/*
 * Carries a weapon from arming to its last shot: it flies into a hand, answers each fight tap with
 * an action, fires pooled projectiles and is finally let go. Init starts the flight, and
 * GetShootAction answers None until the weapon has arrived in the hand and its last shot's delay
 * is over. The shooting calls then go through Launch and ShotEffects, spend a round and set
 * _timeNextShoot. The gun and the shotgun share DropWeapon, which hands them over to physics,
 * while the knife throws from a delayed routine and ignores Drop.
 */
#include "game/weapons/Weapon.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/frame/EffectsManager.h"
#include "game/frame/Pool.h"
#include "game/frame/TransformControll.h"
#include "game/grapple/Hand.h"
#include "game/grapple/Hook.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/WeaponsManager.h"

namespace game {

namespace {
constexpr float kScaleSpeed = 2.0f;          // units of scale per game second
constexpr float kTurnToHandRate = 60.0f;     // fraction of the turn per game second
constexpr float kMaxTurnFraction = 1.99f;    // any fraction from 1 up takes the whole turn
constexpr int kPellets = 10;
constexpr float kThrowAwaySpeed = 5.0f;      // the hittable component's push, per unit of aim
constexpr float kThrowAwayLift = 0.25f;      // added to the aim's height before the push
constexpr float kThrowAwayForce = 1000.0f;   // a continuous force over one physics step
constexpr float kThrownShrink = 1.7f;        // the gun's scale is divided by it when thrown away
constexpr float kKnifeDelay = 0.4f;          // game s from the tap to the knife leaving
constexpr int kLetGoLayer = 8;
constexpr int kSpentLayer = 9;
}  // namespace

// --- Weapon --------------------------------------------------------------------------------

void Weapon::FindParts() {
    // The pool comes from WeaponsManager::Instance, so the registry must be awake before the
    // weapon. Without it Launch sends nothing, though shots still count, sound and reload.
    _animator = GetComponent<Animator>();
    _boxCollider = GetComponent<BoxCollider>();
    _rigidBody = GetComponent<Rigidbody>();
    if (WeaponsManager* registry = WeaponsManager::Instance.get())
        _projectilePool = registry->GetProjectilesPool(_projectileType);
    else
        Log::Error(gameObject()->name() + ": a weapon needs the scene's WeaponsManager for its projectiles");
}

void Weapon::Awake() {
    FindParts();
    // CorMoveToHand writes the position itself, so physics must not move the body meanwhile. With
    // the collider off, nothing met on the way can put the weapon on kSpentLayer.
    if (_rigidBody) {
        _rigidBody->isKinematic(true);
        _rigidBody->useGravity(false);
    }
    if (_boxCollider) _boxCollider->enabled(false);
}

void Weapon::Init(Hand* hand, int bulletsCount) {
    _bulletsCount = bulletsCount;
    _hand = hand;
    // The divider is in fact multiplied in: a scale of 1 with 0.6 goes to 0.6, which takes 0.2
    // game s at kScaleSpeed.
    if (TransformControll* tweens = TransformControll::Instance.get())
        tweens->SetScale(transform(), transform()->localScale() * _scaleDivider, kScaleSpeed);
    StartCoroutine(CorMoveToHand(hand));
    SetTrigger("Start");
}

Routine Weapon::CorMoveToHand(Ref<Hand> hand) {
    // The hand and its node are looked up anew each frame, as the hand may move or go away. If
    // either is missing the routine ends with _inHand unset, and the weapon answers None unless
    // Connect or ConnectToHand sets it.
    while (hand && hand->InHandTransform()) {
        Transform* target = hand->InHandTransform();
        const float dt = Time::deltaTime();
        transform()->position(MoveTowards(transform()->position(), target->position(), _moveSpeedToHand * dt));
        // A frame of 1/60 s gives a fraction of 1, the whole turn at once; one of 1/120 s gives
        // half of what is left.
        transform()->rotation(
            Lerp(transform()->rotation(), target->rotation(), std::clamp(dt * kTurnToHandRate, 0.0f, kMaxTurnFraction)));
        // Arrival is judged by position alone. The routine ends here and no longer follows the
        // hand.
        if (Equal(transform()->position(), target->position())) {
            _inHand = true;
            co_return;
        }
        co_await EndOfFrame{};
    }
}

bool Weapon::TryConnectToHook(Hook* hook) {
    // A null hook is accepted too; the weapon then keeps its parent.
    if (hook) transform()->SetParent(hook->transform());
    return true;
}

void Weapon::ConnectToHand(Hand*) { _inHand = true; }

void Weapon::Connect() { _inHand = true; }

// The limit itself still counts as reloading: after a shot at 10.0 with a delay of 0.5, a tap at
// 10.5 is refused.
bool Weapon::Reloading() const { return Time::time() <= _timeNextShoot; }

Vector3 Weapon::Muzzle() const {
    return _shootTransform ? _shootTransform->position() : transform()->position();
}

void Weapon::Launch(Vector3 diraction) {
    // No pool, or an element that is not a Projectile, means no projectile and no error; the
    // callers spend the round all the same. The direction may have any length, since the flight
    // normalizes it.
    ElementsPool* pool = _projectilePool.get();
    if (!pool) return;
    if (auto* projectile = dynamic_cast<Projectile*>(pool->GetElement()))
        projectile->Init(diraction, Muzzle(), true);
}

void Weapon::ShotEffects(Sound sound) {
    // Played before the checks below, so a weapon without sparks is still heard.
    PlaySound(sound);
    if (!_createSparks || !EffectsManager::Instance) return;
    if (GameObject* effect = EffectsManager::Instance->GetEffect(EffectType::Shoot)) {
        Transform* muzzle = _shootTransform ? _shootTransform.get() : transform();
        effect->transform()->SetPositionAndRotation(muzzle->position(), muzzle->rotation());
    }
}

void Weapon::SetTrigger(const char* name) {
    if (_animator) _animator->SetTrigger(name);
}

void Weapon::OnCollisionEnter(const Collision&) { gameObject()->layer(kSpentLayer); }

void Weapon::OnTriggerEnter(Collider*) { gameObject()->layer(kSpentLayer); }

// --- Shotgun -------------------------------------------------------------------------------

void Shotgun::Start() {
    // A drop before Start finds _hit empty and takes the AddForce way. The gun inherits this
    // lookup; the knife replaces it with nothing.
    _hit = InterfaceRef<IHit>(GetComponent<IHit>());
    _rigidBody = GetComponent<Rigidbody>();
    _boxCollider = GetComponent<BoxCollider>();
}

WeaponShootAction Shotgun::GetShootAction(Vector3) {
    if (!_inHand || _isDropping || Reloading()) return WeaponShootAction::None;
    // Below zero too: a weapon handed over with no shots is empty, and must leave the hand.
    if (_bulletsCount > 0) return WeaponShootAction::Shoot;
    // Asking changes state here: the throw is answered once and None from then on, so the caller
    // must act on it. With two shots, two taps fire and the third throws.
    _isDropping = true;
    Log::Info("throw");
    return WeaponShootAction::throwWithoutAnimation;
}

void Shotgun::ShootDiraction(Vector3, float, float) { Fire(); }

void Shotgun::ShootPoint(Vector3) { Fire(); }

void Shotgun::Fire() {
    if (_bulletsCount < 1) {
        Drop(false);
        return;
    }
    // The pellets spread around the tap on screen, each on the camera's ray through its own
    // point, leaving from the muzzle.
    if (Camera* camera = Camera::main()) {
        const Vector3 pointer = Input::mousePosition();
        for (int i = 0; i < kPellets; ++i) {
            // Only x and y are used: with a multiplier of 0.5, an r.x of 0.6 moves the pellet's
            // point 0.3 pixels to the right of the tap.
            const Vector3 r = Random::insideUnitSphere();
            const Vector3 screen(pointer.x + r.x * _shootAngleMultiplier, pointer.y + r.y * _shootAngleMultiplier,
                                 pointer.z);
            Launch(camera->ScreenPointToRay(screen).direction);
        }
    }
    ShotEffects(Sound::Shotgun);
    SetTrigger("Shoot");
    // Ten pellets cost one round, and without a main camera the round is spent with no pellet.
    --_bulletsCount;
    _timeNextShoot = Time::time() + _shootDelay;
}

void Shotgun::Drop(bool down) { DropWeapon(down); }

void Shotgun::DropWeapon(bool down) {
    // Ends a flight into the hand that is still going on, which would otherwise keep writing the
    // position against physics.
    StopAllCoroutines();
    if (_boxCollider) {
        _boxCollider->isTrigger(false);
        _boxCollider->enabled(true);
    }
    if (_rigidBody) {
        // The body must stop being kinematic before the push below, because a kinematic body
        // ignores forces.
        _rigidBody->useGravity(true);
        _rigidBody->isKinematic(false);
    }
    // On this way out the weapon keeps its parent and its layer, and gets no push.
    if (down) return;

    Log::Info("dorpping");
    Vector3 dir = transform()->forward();
    if (Camera* camera = Camera::main()) dir = camera->ScreenPointToRay(Input::mousePosition()).direction;
    // The lift is added before scaling: an aim of (0, 0.6, 0.8) becomes a throw of (0, 4.25, 4).
    if (IHit* hit = _hit.get())
        hit->Throw(Vector3(dir.x * kThrowAwaySpeed, (dir.y + kThrowAwayLift) * kThrowAwaySpeed, dir.z * kThrowAwaySpeed));
    else if (_rigidBody)
        _rigidBody->AddForce(Normalize(dir) * kThrowAwayForce, ForceMode::Force);
    transform()->SetParent(nullptr);
    gameObject()->layer(kLetGoLayer);
    PlaySound(Sound::Throw);
}

// --- Gun -----------------------------------------------------------------------------------

void Gun::Awake() {
    if (_handMesh) _handMesh->SetActive(false);
    FindParts();
}

void Gun::Init(Hand* hand, int bulletsCount) {
    Weapon::Init(hand, bulletsCount);
    if (_handMesh) _handMesh->SetActive(true);
}

void Gun::ShootDiraction(Vector3 diraction, float, float) { Fire(diraction); }

// A muzzle at (1, 1, 0) and a point at (1, 1, 10) give (0, 0, 10), which the projectile shortens
// to unit length.
void Gun::ShootPoint(Vector3 point) { Fire(point - Muzzle()); }

void Gun::Fire(Vector3 diraction) {
    if (_bulletsCount < 1) {
        Drop(false);
        return;
    }
    Launch(diraction);
    ShotEffects(Sound::Gun);
    SetTrigger("Shoot");
    --_bulletsCount;
    _timeNextShoot = Time::time() + _shootDelay;
}

void Gun::Drop(bool down) {
    // Has to come before CorMoveHand is started: DropWeapon stops every routine of the component
    // and would end that one too.
    DropWeapon(down);
    // The arm model goes whichever way the gun leaves the hand: the player's own hand is back.
    StartCoroutine(CorMoveHand());
    if (down) return;
    // A gun at scale 0.6 shrinks to about 0.35 in some 0.12 game s.
    if (TransformControll* tweens = TransformControll::Instance.get())
        tweens->SetScale(transform(), transform()->localScale() / kThrownShrink, kScaleSpeed);
}

Routine Gun::CorMoveHand() {
    if (!_hand) co_await NextFrame{};
    if (GameObject* mesh = _handMesh.get()) {
        mesh->transform()->SetParent(nullptr);
        Destroy(mesh);
    }
}

// --- Knife ---------------------------------------------------------------------------------

void Knife::Awake() { FindParts(); }

WeaponShootAction Knife::GetShootAction(Vector3) {
    // The count falls only when a knife leaves, 0.4 game s after the tap. The default _shootDelay
    // of 0.5 outlasts that, so the next answer sees the new count; a delay below 0.4 would not.
    if (!_inHand || Reloading()) return WeaponShootAction::None;
    // The last knife frees the hand; so does an empty bundle, which would otherwise hold the
    // hand for good.
    return _bulletsCount <= 1 ? WeaponShootAction::throwWithoutAnimation : WeaponShootAction::Shoot;
}

void Knife::ShootDiraction(Vector3 diraction, float, float) {
    if (_bulletsCount <= 0) {
        Drop(false);
        return;
    }
    // The direction is fixed at the tap, but Launch reads the muzzle when the knife leaves. The
    // reload time runs from the tap as well.
    StartCoroutine(CorShootWithDelayDiraction(diraction));
    _timeNextShoot = Time::time() + _shootDelay;
}

void Knife::ShootPoint(Vector3 point) { ShootDiraction(point - Muzzle(), 1, 0); }

// The inherited drop would stop all routines, and with them a throw still waiting out kKnifeDelay.
void Knife::Drop(bool) {}

Routine Knife::CorShootWithDelayDiraction(Vector3 diraction) {
    if (_bulletsCount <= 0) co_return;
    // The last knife has its own animation trigger and waits one frame more before the common
    // delay.
    if (_bulletsCount == 1) {
        SetTrigger("ShootAndFinish");
        co_await NextFrame{};
    } else {
        SetTrigger("Shoot");
    }
    co_await WaitForSeconds{kKnifeDelay};
    Launch(diraction);
    ShotEffects(_projectileType == ProjectileType::Axe ? Sound::Axe : Sound::Knife);
    // Spent only now, so BulletsCount still includes a knife that is waiting to leave.
    --_bulletsCount;
}

}  // namespace game
