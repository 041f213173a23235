#include "game/frame/FrameTypes.h"

#include "engine/core/Registry.h"
#include "game/frame/CliclReader.h"
#include "game/frame/CurrentLevel.h"
#include "game/frame/FlySettings.h"
#include "game/frame/LevelManager.h"
#include "game/frame/TimeScaler.h"
#include "game/frame/TransformControll.h"

namespace game {

void RegisterFrameTypes() {
    Types::Add<LevelManager>("LevelManager")
        .Field("_level", &LevelManager::_level)
        .Method("LoadLevel", &LevelManager::LoadLevel)
        .Method("SaveProgress", &LevelManager::SaveProgress);
    Types::Add<CurrentLevel>("CurrentLevel")
        .Field("_restartDelay", &CurrentLevel::_restartDelay)
        .Method("Restart", &CurrentLevel::Restart)
        .Method("NextLevel", &CurrentLevel::NextLevel);
    Types::Add<PlayerSettings>("PlayerSettings")
        .Field("_aimTimeScale", &PlayerSettings::_aimTimeScale)
        .Field("_timeToSlowTimeScale", &PlayerSettings::_timeToSlowTimeScale)
        .Field("_timeToShoot", &PlayerSettings::_timeToShoot)
        .Field("_wayDelta", &PlayerSettings::_wayDelta)
        .Field("_defaultTimeScale", &PlayerSettings::_defaultTimeScale)
        .Field("_flyTimeScale", &PlayerSettings::_flyTimeScale)
        .Field("_maxFPS", &PlayerSettings::_maxFPS);
    Types::Add<TimeController>("TimeController");
    Types::Add<CliclReader>("CliclReader").Field("_clickDelay", &CliclReader::_clickDelay);
    Types::Add<TransformControll>("TransformControll");
    Types::Add<Destroyer>("Destroyer");
}

}  // namespace game
