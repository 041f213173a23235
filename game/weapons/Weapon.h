#pragma once
// The weapons a fight point hands over. A weapon flies into the hand by itself (the hand is hidden
// for it), and every fight tap then asks it what to do (GetShootAction) and has it fire.
//   Weapon   the base: arming, the flight into the hand, the hand's contract
//   Shotgun  ten pellets a shot through the tap; thrown away with physics once empty
//   Gun      one bullet a shot; brings its own arm model, which it takes away when thrown
//   Knife    a thrown knife (or axe) a shot, 0.4 game s after the tap; the last one frees the hand
// Between two shots a weapon waits `_shootDelay` seconds of game time of its own, whatever the
// fight control lets through: a weapon keeps the rhythm of its shot animation, which plays in
// game time, and a knife is never asked again before the last one has left.
#include "engine/core/GameObject.h"
#include "engine/core/InterfaceRef.h"
#include "game/frame/Sound.h"
#include "game/grapple/IHit.h"

namespace engine {
class Animator;
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace game {

using namespace engine;

class ElementsPool;
class Hand;

class Weapon : public Component, public IInHandObject {
public:
    /// The hand's question at each tap while it holds the weapon; `point` is the unit aim
    /// direction, which no weapon reads.
    WeaponShootAction GetShootAction(Vector3 point) override = 0;
    /// Arms the weapon with `bulletsCount` shots and sends it to `hand`'s in-hand node.
    virtual void Init(Hand* hand, int bulletsCount);
    /// Fires along `diraction`; `force` and `throYBias` are not read.
    void ShootDiraction(Vector3 diraction, float force, float throYBias) override = 0;
    /// Fires at a world point.
    void ShootPoint(Vector3 point) override = 0;
    /// Lets go: `down` when the player walks on holding it, false when it is thrown away empty.
    void Drop(bool down) override = 0;

    InHandAction GetConnectAction() override { return InHandAction::HideHand; }
    HookConnectAction GetHookConnectAction() override { return HookConnectAction::WaitConnect; }
    Ref<Component> GetObject() override { return Ref<Component>(this); }
    /// Accepts, hanging itself under the hook's node.
    bool TryConnectToHook(Hook* hook) override;
    void ConnectToHand(Hand* hand) override;
    void Connect();

    /// The weapon has reached the hand and may fire.
    bool InHand() const { return _inHand; }
    int BulletsCount() const { return _bulletsCount; }

    /// Kinematic and without gravity, collider off, and its projectile pool from the registry.
    void Awake() override;
    /// Its first contact puts a thrown weapon on the layer of spent things.
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider* other) override;

    bool _createSparks = true;
    float _moveSpeedToHand = 4;  // units per game second
    float _shootDelay = 0.5f;    // game s between two shots
    Ref<Transform> _shootTransform;  // the muzzle; set in the template
    float _scaleDivider = 0.6f;      // scale factor once in the hand
    ProjectileType _projectileType = ProjectileType::Bullet;
    Ref<ElementsPool> _projectilePool;
    Ref<Animator> _animator;
    Ref<BoxCollider> _boxCollider;
    Ref<Rigidbody> _rigidBody;
    bool _inHand = false;
    float _timeNextShoot = 0;  // game time of the next possible shot
    int _bulletsCount = 0;     // set by Init
    Ref<Hand> _hand;           // set by Init

protected:
    /// Still waiting out the delay since the last shot.
    bool Reloading() const;
    /// The muzzle's position (the weapon's own without a muzzle).
    Vector3 Muzzle() const;
    /// One projectile from the pool along `diraction` from the muzzle.
    void Launch(Vector3 diraction);
    /// The pooled shot effect at the muzzle, when the weapon shows one, and the shot's sound.
    void ShotEffects(Sound sound);
    void SetTrigger(const char* name);
    /// Finds the parts the template carries (animator, collider, body) and the projectile pool.
    void FindParts();

private:
    Routine CorMoveToHand(Ref<Hand> hand);
};

class Shotgun : public Weapon {
public:
    /// None while coming to the hand, reloading or thrown away; Shoot while it has shots; once
    /// empty, throwWithoutAnimation, a single time.
    WeaponShootAction GetShootAction(Vector3 point) override;
    /// Both aim at the pointer, whatever they are given: ten pellets through the tap.
    void ShootDiraction(Vector3 diraction, float force, float throYBias) override;
    void ShootPoint(Vector3 point) override;
    /// Physics on; unless `down`, thrown along the ray through the pointer and let go on layer 8.
    void Drop(bool down) override;

    void Start() override;

    float _shootAngleMultiplier = 0.5f;  // screen pixels of a pellet's largest offset from the tap
    bool _isDropping = false;
    InterfaceRef<IHit> _hit;  // a hittable component on the same object, looked up at start

protected:
    /// Let go and, unless `down`, thrown: the shotgun's whole drop, the gun's first part.
    void DropWeapon(bool down);

private:
    void Fire();
};

class Gun : public Shotgun {
public:
    /// Weapon's, then its arm model shown.
    void Init(Hand* hand, int bulletsCount) override;
    /// One bullet along the direction, or towards the point.
    void ShootDiraction(Vector3 diraction, float force, float throYBias) override;
    void ShootPoint(Vector3 point) override;
    /// The shotgun's, and its arm model taken away; thrown away, it also shrinks.
    void Drop(bool down) override;

    /// Arm model hidden; the template's own physics settings kept.
    void Awake() override;

    Ref<GameObject> _handMesh;  // the arm model that holds the gun

protected:
    void Fire(Vector3 diraction);

private:
    Routine CorMoveHand();
};

class Knife : public Gun {
public:
    /// None while coming to the hand or reloading; throwWithoutAnimation for the last knife.
    WeaponShootAction GetShootAction(Vector3 point) override;
    /// A knife leaves 0.4 game s later (the last one a frame later still).
    void ShootDiraction(Vector3 diraction, float force, float throYBias) override;
    void ShootPoint(Vector3 point) override;
    /// Does nothing: a knife already on its way still leaves.
    void Drop(bool down) override;

    /// As the gun's, without touching the arm model.
    void Awake() override;
    /// Nothing to look up.
    void Start() override {}

private:
    Routine CorShootWithDelayDiraction(Vector3 diraction);
};

}  // namespace game
