#include "game/frame/GameInitializer.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "game/enemies/EnemyTypeControll.h"
#include "game/enemies/FaceLibrary.h"
#include "game/frame/FlySettings.h"

namespace game {

void GameInitializer::Start() {
    FaceLibrary::Initialize();
    EnemyTypeControll::Initialize();
    FlySettings::Initialize();
    // Directly, not through the tween: no level is playing yet.
    Time::timeScale(FlySettings::DefalutTimeScale());
}

void RegisterGameInitializerType() { Types::Add<GameInitializer>("GameInitializer"); }

}  // namespace game
