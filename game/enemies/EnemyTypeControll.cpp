/*
 * Loads the enemy look presets, picks one at random and finds the material a look has for a piece
 * of clothing. GetRandomType draws from the list that Initialize fills, and the registration names
 * the fields and enum values for the data.
 */
#include "game/enemies/EnemyTypeControll.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "game/enemies/FaceLibrary.h"

namespace game {

Material* EnemyType::GetWearMaterial(WearType wearType) const {
    switch (wearType) {
        case WearType::TopWear: return _colorTopWear.get();
        case WearType::TopWear2: return _colorTopWear2.get();
        case WearType::BotWer: return _colorbotWear.get();
        case WearType::Cap: return _colorCap.get();
        case WearType::Shoe: return _colorShoe.get();
    }
    // Reached with a value outside the enum, such as one cast from a number.
    return nullptr;
}

void EnemyTypeControll::Initialize() {
    std::vector<EnemyType*> loaded = Assets::LoadAll<EnemyType>("Presets/Enemys");
    // Cleared first, so a second call replaces the list instead of doubling it.
    _enemyTypes.clear();
    for (EnemyType* type : loaded) _enemyTypes.push_back(type);
}

// Callers must expect null when the list is empty.
EnemyType* EnemyTypeControll::GetRandomType() {
    if (_enemyTypes.empty()) {
        Log::Error("No enemy types loaded from Presets/Enemys");
        return nullptr;
    }
    // The upper bound is exclusive: three types give index 0, 1 or 2.
    return _enemyTypes[Random::Range(0, static_cast<int>(_enemyTypes.size()))].get();
}

void RegisterEnemyLookTypes() {
    // These strings are the spellings data must use, "BotWer" included.
    Types::AddEnum<EnemyType::WearType>("WearType", {{"TopWear", EnemyType::WearType::TopWear},
                                                     {"TopWear2", EnemyType::WearType::TopWear2},
                                                     {"BotWer", EnemyType::WearType::BotWer},
                                                     {"Cap", EnemyType::WearType::Cap},
                                                     {"Shoe", EnemyType::WearType::Shoe}});
    if (Types::Find("EnemyType")) return;  // fields are appended, so register them once
    Types::Add<EnemyType>("EnemyType")
        .Base<DataAsset>()
        .Field("_name", &EnemyType::_name)
        .Field("_colorTopWear", &EnemyType::_colorTopWear)
        .Field("_colorTopWear2", &EnemyType::_colorTopWear2)
        .Field("_colorbotWear", &EnemyType::_colorbotWear)
        .Field("_colorCap", &EnemyType::_colorCap)
        .Field("_colorShoe", &EnemyType::_colorShoe);
}

}  // namespace game
