/*
 * Gives out weapon copies and projectile pools by type, and describes the weapon classes to the
 * data loader. A registry makes itself reachable through Instance when it wakes, and a weapon asks
 * it for its pool in its own Awake, so the registry has to wake first. An unknown weapon type ends
 * in an exception, while an unknown projectile type gives a logged error and null.
 */
#include "game/weapons/WeaponsManager.h"

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/grapple/Hand.h"
#include "game/frame/Pool.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"

namespace game {

namespace {
const char* NameOf(WeaponType type) {
    // Bound by reference on purpose: the returned pointer belongs to the table's own string, and a
    // copy would be gone on return.
    for (const auto& [name, value] : EnumTable<WeaponType>::values)
        if (value == type) return name.c_str();
    // Not null, because GetWeapon joins the result to a std::string.
    return "";
}
}  // namespace

void WeaponsManager::Awake() { Instance = this; }

void WeaponsManager::OnDestroy() {
    // If another registry has woken since and taken Instance over, the old one must not clear it.
    if (Instance == this) Instance = nullptr;
}

Weapon* WeaponsManager::GetWeapon(WeaponType weaponType) {
    Log::Info(std::string("tryGet ") + NameOf(weaponType));
    Weapon* weaponTemplate = nullptr;
    // None, a value outside the enum and a template left unset in the scene all leave the pointer
    // null and end in the throw below.
    switch (weaponType) {
        case WeaponType::Gun: weaponTemplate = _gunPrefab.get(); break;
        case WeaponType::Shotgun: weaponTemplate = _shotgunPrefab.get(); break;
        case WeaponType::Knife: weaponTemplate = _knifePrefab.get(); break;
        case WeaponType::Axe: weaponTemplate = _axePrefab.get(); break;
        case WeaponType::None: break;
    }
    // The one failure the game raises: the engine logs it and the caller's step ends there.
    if (!weaponTemplate) throw std::runtime_error("Weapon type does'nt exists");
    // The copy is not armed yet: until Init it has the template's count and is not on its way to a
    // hand.
    return Instantiate(weaponTemplate);
}

ElementsPool* WeaponsManager::GetProjectilesPool(ProjectileType projectileType) {
    // A pool left unset in the scene comes back as null without an error line; Weapon::Launch
    // copes with that by sending nothing.
    switch (projectileType) {
        case ProjectileType::Bullet: return _bulletsPool.get();
        case ProjectileType::Knife: return _knifesPool.get();
        case ProjectileType::Axe: return _axesPool.get();
    }
    Log::Error("Pool of choosen projectile type doesn't exists");
    return nullptr;
}

void RegisterWeaponTypes() {
    // Base types are registered ahead of those that name them in Base: Projectile, Bullet and
    // KnifeProjectile here, then Weapon, Shotgun, Gun and Knife. Keep that order when adding a
    // type.
    RegisterProjectileTypes();
    Types::Add<Weapon>("Weapon")
        .Field("_createSparks", &Weapon::_createSparks)
        .Field("_moveSpeedToHand", &Weapon::_moveSpeedToHand, Range::Between(0, 1000))
        .Field("_shootDelay", &Weapon::_shootDelay, Range::Between(0, 3600))
        .Field("_shootTransform", &Weapon::_shootTransform)
        .Field("_scaleDivider", &Weapon::_scaleDivider, Range::Above(0, 100))
        .Field("_projectileType", &Weapon::_projectileType)
        .Field("_projectilePool", &Weapon::_projectilePool)
        .Field("_animator", &Weapon::_animator)
        .Field("_boxCollider", &Weapon::_boxCollider)
        .Field("_rigidBody", &Weapon::_rigidBody)
        .Field("_inHand", &Weapon::_inHand)
        .Field("_timeNextShoot", &Weapon::_timeNextShoot, Range::Between(0, 1e9))
        .Field("_bulletsCount", &Weapon::_bulletsCount, Range::Between(0, 1000))
        .Field("_hand", &Weapon::_hand)
        .Method("Connect", &Weapon::Connect);
    // _hit is left out of the fields, as Shotgun::Start looks it up on the object.
    Types::Add<Shotgun>("Shotgun")
        .Base<Weapon>()
        .Field("_shootAngleMultiplier", &Shotgun::_shootAngleMultiplier, Range::Between(0, 10000))
        .Field("_isDropping", &Shotgun::_isDropping);
    Types::Add<Gun>("Gun").Base<Shotgun>().Field("_handMesh", &Gun::_handMesh);
    // There is no class for the axe: a Knife whose _projectileType is Axe draws from the axe pool
    // and plays the axe sound.
    Types::Add<Knife>("Knife").Base<Gun>();
    Types::Add<WeaponsManager>("WeaponsManager")
        .Field("_gunPrefab", &WeaponsManager::_gunPrefab)
        .Field("_shotgunPrefab", &WeaponsManager::_shotgunPrefab)
        .Field("_knifePrefab", &WeaponsManager::_knifePrefab)
        .Field("_axePrefab", &WeaponsManager::_axePrefab)
        .Field("_bulletsPool", &WeaponsManager::_bulletsPool)
        .Field("_knifesPool", &WeaponsManager::_knifesPool)
        .Field("_axesPool", &WeaponsManager::_axesPool);
}

}  // namespace game
