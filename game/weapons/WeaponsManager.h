#pragma once
// The level scene's weapon registry: makes the weapons fight points hand over from their
// templates, and hands the weapons their projectile pools.
#include "engine/core/GameObject.h"
#include "game/grapple/IHit.h"

namespace game {

using namespace engine;

class ElementsPool;
class Weapon;

class WeaponsManager : public Component {
public:
    static inline Ref<WeaponsManager> Instance;

    /// Logs "tryGet <type>", then a new copy of that type's template, standing where the template
    /// stands (the caller places it). Throws "Weapon type does'nt exists" for a type without one.
    Weapon* GetWeapon(WeaponType weaponType);
    /// The pool of that projectile type; null, with an error line, for any other value.
    ElementsPool* GetProjectilesPool(ProjectileType projectileType);

    void Awake() override;
    void OnDestroy() override;

    // Set in the scene.
    Ref<Weapon> _gunPrefab;
    Ref<Weapon> _shotgunPrefab;
    Ref<Weapon> _knifePrefab;
    Ref<Weapon> _axePrefab;
    Ref<ElementsPool> _bulletsPool;
    Ref<ElementsPool> _knifesPool;
    Ref<ElementsPool> _axesPool;
};

/// Registers the weapons, their projectiles and the registry with the data loader.
void RegisterWeaponTypes();

}  // namespace game
