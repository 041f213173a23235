#include "game/frame/LevelChecks.h"

#include <filesystem>

#include "engine/core/Loader.h"
#include "engine/core/World.h"
#include "game/frame/LevelManager.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// LevelManager components in a scene file; -1 when the file does not load (the loader's own
// check reports that).
int Managers(const fs::path& file) {
    std::vector<GameObject*> roots;
    LoadError error;
    if (!SceneLoader::LoadScene(file.string(), roots, error)) return -1;
    int count = 0;
    for (GameObject* root : roots) count += static_cast<int>(root->GetComponentsInChildren<LevelManager>(true).size());
    for (GameObject* root : roots) World::Current().DestroyNow(root);
    return count;
}

}  // namespace

std::vector<std::string> CheckLevelFrame(const std::string& assetsDir, bool everyScene) {
    std::vector<std::string> problems;
    fs::path scenes = fs::path(assetsDir) / "scenes";
    std::vector<std::string> build;
    LoadError error;
    if (!SceneLoader::LoadBuildList((scenes / "build.json").string(), build, error)) return problems;  // said elsewhere
    std::unique_ptr<World> own;
    if (!World::TryCurrent()) own = std::make_unique<World>();
    if (build.size() < 2)
        problems.push_back((scenes / "build.json").string() +
                           ": /scenes: the build list has only the start scene: the game needs a level after it");
    // A second manager loads the level again on its own start, and that level's start again.
    for (size_t i = 0; i < build.size() && (i == 0 || everyScene); ++i) {
        fs::path file = scenes / (build[i] + ".json");
        int count = Managers(file);
        if (i == 0 && count > 1)
            problems.push_back(file.string() + ": " + std::to_string(count) +
                               " LevelManager objects: the start scene needs exactly one");
        if (i == 0 && count == 0) problems.push_back(file.string() + ": no LevelManager: the start scene needs one");
        if (i > 0 && count > 0)
            problems.push_back(file.string() + ": a LevelManager in a level scene: only the start scene has one");
    }
    return problems;
}

}  // namespace game
