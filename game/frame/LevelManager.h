#pragma once
// Level progression. Levels are the scenes at build indices 1 to n - 1 behind the start scene;
// the number of the level to play next is stored under "CurrentLevel".
#include <string>

#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

/// Made in the start scene and kept across every later scene load.
class LevelManager : public Component {
public:
    static inline Ref<LevelManager> Instance;
    static inline const std::string LevelKey = "CurrentLevel";
    /// The program's --level N: replaces the scene's `_level` at start when not 0.
    static inline int LaunchLevelOverride = 0;

    /// Loads, replacing the current scene, the scene of the current level.
    void LoadLevel();
    /// Advances the level number by one; stored only in normal play.
    void SaveProgress();
    /// The build index of the scene for level `number`. Beyond the last scene the shared random
    /// generator is seeded with the number, so a level number always gives the same scene.
    int SelectLevel(int number);

    /// `_currentLevel` in normal play, `_currentTestLevel` in a test launch.
    int CurrentLevel() const { return _level <= 0 ? _currentLevel : _currentTestLevel; }
    bool IsTestLaunch() const { return _level > 0; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // > 0: a test launch that plays level `_level` and stores nothing; 0: normal play;
    // < 0: normal play that stores 1 at every level load.
    int _level = 0;
    int _currentLevel = 1;
    int _currentTestLevel = 0;
};

}  // namespace game
