#pragma once
// The two contracts through which the grapple, the hand, the fight control, projectiles and props
// deal with every object of a fight without knowing its kind, and the small answers they give.
// A caller finds the contract on the object that carries the collider its ray or contact met:
//   IHit* hit = collider->gameObject()->GetComponent<IHit>();
#include <cstdint>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class Hook;
class Hand;
class IInHandObject;

/// What a tap on a hittable object means to the fight control.
enum class ShootAction : int32_t { ShootGrapple = 0, HitHand = 1, None = 2 };
/// What a tap does with the object held in the hand.
enum class WeaponShootAction : int32_t { Shoot = 0, Throw = 1, throwWithoutAnimation = 2, None = 3 };
/// How the hand takes an object the hook brought home.
enum class InHandAction : int32_t { HideHand = 0, HandConnectAnimation = 1, Throw = 2, None = 3 };
/// What the hand does the moment the hook has caught an object.
enum class HookConnectAction : int32_t { StartHit = 0, WaitConnect = 1, None = 2 };
/// The kind of blow in IHit::Hit.
enum class HitAction : int32_t { Simple = 0, Hard = 1 };
/// Key of the pooled particle effects.
enum class EffectType : int32_t { Bounce = 0, Shoot = 1 };
/// Weapon placed on a fight point; key of the weapon registry.
enum class WeaponType : int32_t { None = 0, Gun = 1, Shotgun = 2, Knife = 3, Axe = 4 };
/// Projectile of a weapon; key of the projectile pools.
enum class ProjectileType : int32_t { Bullet = 0, Knife = 1, Axe = 2 };

/// Something a tap, a hook or a blow can reach: a prop, or one bone of a ragdoll figure.
/// Positions and directions are world space.
class IHit {
public:
    /// A blow from `fromPosition`; `damage` is its strength, `isEnemy` true only when one enemy's
    /// ragdolled bone strikes another's (no implementer acts on it).
    virtual void Hit(Vector3 fromPosition, bool isEnemy, int damage, HitAction hitAction) = 0;
    /// Fling the object with a velocity-like push.
    virtual void Throw(Vector3 diraction) = 0;
    /// The node the grapple aims at and the flying hook follows; read only while GetObject is set.
    virtual Transform* GetConnectTransform() = 0;
    /// The node that stands for the object as the origin of a blow; null when the object is gone.
    virtual Transform* GetTransform() = 0;
    /// The component of the whole object; reads as null once that object is destroyed.
    virtual Ref<Component> GetObject() = 0;
    /// Nothing calls it; implementers leave it empty.
    virtual void ConnectAssign() = 0;
    /// The player tapped the object at `clickPoint` (where the tap ray met its collider).
    virtual ShootAction Click(Vector3 clickPoint) = 0;
    /// The holdable object behind this one, or null; valid for the length of the caller's call.
    virtual IInHandObject* GetInHandObject() = 0;

protected:
    ~IHit() = default;
};

/// Something the hook can catch and the hand can hold, throw or fire: a prop, an enemy, a weapon.
class IInHandObject {
public:
    /// Release or fire along `diraction`; the hand passes force 1 and throYBias 0, which nobody reads.
    virtual void ShootDiraction(Vector3 diraction, float force, float throYBias) = 0;
    /// Fire at a world point; only after GetShootAction answered Shoot.
    virtual void ShootPoint(Vector3 point) = 0;
    /// Asked at each tap while held, with the unit aim direction; may change the object's state.
    virtual WeaponShootAction GetShootAction(Vector3 diraction) = 0;
    virtual InHandAction GetConnectAction() = 0;
    virtual HookConnectAction GetHookConnectAction() = 0;
    /// As IHit::GetObject; null means the object is gone and the holder drops its claim.
    virtual Ref<Component> GetObject() = 0;
    /// Offered by the hook on arrival; true accepts the catch.
    virtual bool TryConnectToHook(Hook* hook) = 0;
    /// Sent once, when the object has arrived at the hand.
    virtual void ConnectToHand(Hand* hand) = 0;
    /// Let go; `down` is true when the player sets off for the next waypoint while holding it.
    virtual void Drop(bool down) = 0;

protected:
    ~IInHandObject() = default;
};

/// Registers the contracts' enumerations with the data loader by their names.
void RegisterHitContractTypes();

}  // namespace game
