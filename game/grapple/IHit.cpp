/*
 * Gives the data loader a table of text names for each enumeration of the hit and in-hand
 * contracts, so that data can name a value instead of giving its number. The tables are
 * independent of each other and have no order among them.
 */
#include "game/grapple/IHit.h"

#include "engine/core/Registry.h"

namespace game {

// The strings are written by hand beside the enumerators, so a new enumerator needs its own pair
// here, and renaming one in C++ leaves its data name as it was.
void RegisterHitContractTypes() {
    Types::AddEnum<ShootAction>(
        "ShootAction",
        {{"ShootGrapple", ShootAction::ShootGrapple}, {"HitHand", ShootAction::HitHand}, {"None", ShootAction::None}});
    // The third name starts with a small letter, unlike its neighbours, and has to match its
    // string exactly.
    Types::AddEnum<WeaponShootAction>("WeaponShootAction",
                                      {{"Shoot", WeaponShootAction::Shoot},
                                       {"Throw", WeaponShootAction::Throw},
                                       {"throwWithoutAnimation", WeaponShootAction::throwWithoutAnimation},
                                       {"None", WeaponShootAction::None}});
    Types::AddEnum<InHandAction>("InHandAction", {{"HideHand", InHandAction::HideHand},
                                                  {"HandConnectAnimation", InHandAction::HandConnectAnimation},
                                                  {"Throw", InHandAction::Throw},
                                                  {"None", InHandAction::None}});
    Types::AddEnum<HookConnectAction>("HookConnectAction", {{"StartHit", HookConnectAction::StartHit},
                                                            {"WaitConnect", HookConnectAction::WaitConnect},
                                                            {"None", HookConnectAction::None}});
    Types::AddEnum<HitAction>("HitAction", {{"Simple", HitAction::Simple}, {"Hard", HitAction::Hard}});
    Types::AddEnum<EffectType>("EffectType", {{"Bounce", EffectType::Bounce}, {"Shoot", EffectType::Shoot}});
    // The same word has a different number in each table: "None" is 0 here but 2 in ShootAction,
    // and "Knife" is 3 here but 1 in ProjectileType.
    Types::AddEnum<WeaponType>("WeaponType", {{"None", WeaponType::None},
                                              {"Gun", WeaponType::Gun},
                                              {"Shotgun", WeaponType::Shotgun},
                                              {"Knife", WeaponType::Knife},
                                              {"Axe", WeaponType::Axe}});
    Types::AddEnum<ProjectileType>(
        "ProjectileType",
        {{"Bullet", ProjectileType::Bullet}, {"Knife", ProjectileType::Knife}, {"Axe", ProjectileType::Axe}});
}

}  // namespace game
