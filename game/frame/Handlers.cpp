#include "game/frame/Handlers.h"

#include <filesystem>

#include "engine/app/RunState.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"
#include "game/frame/TimeScaler.h"

namespace game {

namespace {
// The scene file for a scene named `name`, under the assets folder; "" with `why` filled when there
// is no such file. A name in the build list needs its file too: loading it later would fail with
// the loader's line instead of the one callers look for.
std::string SceneToLoad(const std::string& name, std::string& why) {
    std::string file = Assets::FileFor("scenes/" + name + ".json");
    std::error_code ec;
    if (file.empty()) {
        why = "the name leaves the assets folder";
        return {};
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "no scene file " + file;
        return {};
    }
    return file;
}
}  // namespace

void LevelHandlers::StartLevel() { StartLevelEvent.Raise(); }

void LevelHandlers::Win() {
    WinLevelEvent.Raise();
    RunState::Finish("win");
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), 1.0f);
}

void LevelHandlers::Defeat() {
    DefeatLevelEvent.Raise();
    RunState::Finish("lose");
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), 1.0f);
}

void LevelHandlers::LoadLevel(const std::string& name) {
    std::string why;
    std::string scene = SceneToLoad(name, why);
    if (scene.empty()) {
        Log::Error("Scene with name " + name + " doen't exists \n " + why);
        return;
    }
    SceneManager::LoadScene(scene);
}

void LevelHandlers::Restart() { SceneManager::LoadScene(SceneManager::GetActiveScene().name); }

}  // namespace game
