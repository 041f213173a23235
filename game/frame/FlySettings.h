#pragma once
// Tuning values: PlayerSettings carries them in a scene, FlySettings holds them game-wide.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

/// A scene's tuning values; copied into FlySettings once by the game initialiser.
class PlayerSettings : public Component {
public:
    /// Caps the frame rate at `_maxFPS`.
    void Awake() override;

    float AimTimeScale() const { return _aimTimeScale; }
    float TimeToSlowTimeScale() const { return _timeToSlowTimeScale; }
    float TimeToShoot() const { return _timeToShoot; }
    float WayDelta() const { return _wayDelta; }
    float DefaultTimeScale() const { return _defaultTimeScale; }
    float FlyTimeScale() const { return _flyTimeScale; }

    float _aimTimeScale = 1.5f;
    float _timeToSlowTimeScale = 1.0f;  // game seconds
    float _timeToShoot = 2.0f;          // game seconds
    float _wayDelta = 1.0f;
    float _defaultTimeScale = 1.0f;
    float _flyTimeScale = 1.0f;
    int _maxFPS = 60;
};

/// The game-wide tuning values. They keep their static defaults until Initialize copies a scene's
/// PlayerSettings, and do not change afterwards.
class FlySettings {
public:
    /// Copies the PlayerSettings found among the loaded scenes; without one the defaults stay.
    static void Initialize();
    /// Back to the static defaults (a fresh run; tests that changed the values).
    static void ResetToDefaults();

    /// Game seconds of aiming before the slow motion begins.
    static float TimeToSlowTimeScale() { return _timeToSlowTimeScale; }
    /// The normal game speed, and the target of every return to it.
    static float DefalutTimeScale() { return _defaultTimeScale; }
    static float WayDelta() { return _wayDelta; }
    /// Game seconds: the jump and the shoot-point highlight's countdown.
    static float TimeToShoot() { return _timeToShoot; }
    /// The slow motion while aiming at a shoot point.
    static float ShootTimeScale() { return _shotTimeScale; }
    static float FlyTimeScale() { return _flyTimeScale; }

private:
    static inline float _timeToSlowTimeScale = 1.0f;
    static inline float _defaultTimeScale = 1.5f;
    static inline float _wayDelta = 1.0f;
    static inline float _timeToShoot = 3.5f;
    static inline float _shotTimeScale = 0.4f;
    static inline float _flyTimeScale = 1.0f;
};

}  // namespace game
