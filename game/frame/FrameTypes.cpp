/*
 * Tells the data loader the level frame's component types, with the fields data may fill, their
 * ranges and the methods known by name.
 */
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
    // LevelChecks.cpp looks for this type name in scene files, so both strings must change
    // together. The range stops at -1 because every negative _level acts alike; its top is the
    // largest int.
    Types::Add<LevelManager>("LevelManager")
        .Field("_level", &LevelManager::_level, Range::Between(-1, 2147483647))
        .Method("LoadLevel", &LevelManager::LoadLevel)
        .Method("SaveProgress", &LevelManager::SaveProgress);
    // Run-time state such as _isStarted and the sender stays unregistered, as CurrentLevel sets it
    // itself.
    Types::Add<CurrentLevel>("CurrentLevel")
        .Field("_restartDelay", &CurrentLevel::_restartDelay, Range::Between(0, 60))
        .Method("Restart", &CurrentLevel::Restart)
        .Method("NextLevel", &CurrentLevel::NextLevel);
    // Each range includes the header's default, such as 2 within 0 to 3600 for _timeToShoot.
    Types::Add<PlayerSettings>("PlayerSettings")
        .Field("_aimTimeScale", &PlayerSettings::_aimTimeScale, Range::Between(0, 10))
        .Field("_timeToSlowTimeScale", &PlayerSettings::_timeToSlowTimeScale, Range::Between(0, 60))
        .Field("_timeToShoot", &PlayerSettings::_timeToShoot, Range::Between(0, 3600))
        .Field("_wayDelta", &PlayerSettings::_wayDelta, Range::Between(0, 1000))
        .Field("_defaultTimeScale", &PlayerSettings::_defaultTimeScale, Range::Between(0, 10))
        .Field("_flyTimeScale", &PlayerSettings::_flyTimeScale, Range::Between(0, 10))
        .Field("_maxFPS", &PlayerSettings::_maxFPS, Range::Between(-1, 1000));
    // Registered by name alone, with no field for data to fill.
    Types::Add<TimeController>("TimeController");
    Types::Add<CliclReader>("CliclReader").Field("_clickDelay", &CliclReader::_clickDelay, Range::Between(0, 60));
    Types::Add<TransformControll>("TransformControll");
    Types::Add<Destroyer>("Destroyer");
}

}  // namespace game
