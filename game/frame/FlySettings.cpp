/*
 * Copies a scene's PlayerSettings into the static values read game-wide; GameInitializer calls
 * Initialize before it sets the time scale from them.
 */
#include "game/frame/FlySettings.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

void PlayerSettings::Awake() { Application::targetFrameRate(_maxFPS); }

void FlySettings::Initialize() {
    PlayerSettings* settings = FindObjectOfType<PlayerSettings>();
    if (!settings) return;
    // The names differ across the copy: an aim scale left at 1.5 replaces the 0.4 held here.
    _shotTimeScale = settings->AimTimeScale();
    _timeToSlowTimeScale = settings->TimeToSlowTimeScale();
    _timeToShoot = settings->TimeToShoot();
    _wayDelta = settings->WayDelta();
    _defaultTimeScale = settings->DefaultTimeScale();
    _flyTimeScale = settings->FlyTimeScale();
}

void FlySettings::ResetToDefaults() {
    // These repeat the header's initialisers; change both together.
    _timeToSlowTimeScale = 1.0f;
    _defaultTimeScale = 1.5f;
    _wayDelta = 1.0f;
    _timeToShoot = 3.5f;
    _shotTimeScale = 0.4f;
    _flyTimeScale = 1.0f;
}

}  // namespace game
