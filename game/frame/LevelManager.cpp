#include "game/frame/LevelManager.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace game {

void LevelManager::Awake() {
    Instance = this;
    DontDestroyOnLoad(gameObject());
}

void LevelManager::Start() {
    if (LaunchLevelOverride != 0) _level = LaunchLevelOverride;
    if (_level >= 1) {
        _currentTestLevel = _level;
    } else {
        _currentLevel = PlayerPrefs::HasKey(LevelKey) ? PlayerPrefs::GetInt(LevelKey) : 1;
        // Level numbers count from 1; a stored 0 or less would map to the start scene, which
        // makes a new manager that loads it again, frame after frame.
        if (_currentLevel < 1) {
            Log::Error("Stored " + LevelKey + " " + std::to_string(_currentLevel) + " is not a level; playing level 1");
            _currentLevel = 1;
        }
    }
    LoadLevel();
}

void LevelManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void LevelManager::LoadLevel() {
    if (_level < 0) PlayerPrefs::SetInt(LevelKey, 1);
    SceneManager::LoadScene(SelectLevel(CurrentLevel()));
}

void LevelManager::SaveProgress() {
    // The level number stops at the largest one an int holds: the draw past the build list
    // takes any number, and one more would wrap to a negative level.
    if (_level <= 0) {
        if (_currentLevel < std::numeric_limits<int>::max()) ++_currentLevel;
        PlayerPrefs::SetInt(LevelKey, _currentLevel);
    } else if (_currentTestLevel < std::numeric_limits<int>::max()) {
        ++_currentTestLevel;
    }
}

int LevelManager::SelectLevel(int number) {
    int n = SceneManager::sceneCountInBuildSettings();
    if (number <= n - 1) return number;
    // The draws that follow in the level continue from this seed.
    Random::InitState(number - n + 1);
    return Random::Range(1, n);
}

}  // namespace game
