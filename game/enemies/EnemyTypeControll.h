#pragma once
// Enemy outfits: EnemyType is one colour set (a data asset under "Presets/Enemys"), and
// EnemyTypeControll the game-wide library of them, filled once at game start.
#include <string>
#include <vector>

#include "engine/core/Loader.h"
#include "engine/render/Material.h"

namespace game {
using namespace engine;

/// One outfit colour set: a material per piece of clothing.
class EnemyType : public DataAsset {
public:
    enum class WearType : int32_t { TopWear = 0, TopWear2 = 1, BotWer = 2, Cap = 3, Shoe = 4 };

    const std::string& Name() const { return _name; }
    /// The material for that piece of clothing; null when the set leaves it empty.
    Material* GetWearMaterial(WearType wearType) const;

    std::string _name;
    Ref<Material> _colorTopWear;
    Ref<Material> _colorTopWear2;
    Ref<Material> _colorbotWear;
    Ref<Material> _colorCap;
    Ref<Material> _colorShoe;
};

/// The loaded outfit sets; empty until Initialize.
class EnemyTypeControll {
public:
    /// Loads every EnemyType directly under "Presets/Enemys", in the asset store's (name) order.
    static void Initialize();
    /// A set drawn uniformly with the shared random generator. No set loaded is a setup error:
    /// one error line and null.
    static EnemyType* GetRandomType();
    static const std::vector<Ref<EnemyType>>& EnemyTypes() { return _enemyTypes; }

private:
    static inline std::vector<Ref<EnemyType>> _enemyTypes;
};

/// Registers EnemyType and its WearType with the data loader.
void RegisterEnemyLookTypes();

}  // namespace game
