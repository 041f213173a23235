#include "game/frame/LevelChecks.h"

#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/LoaderLimits.h"

namespace game {

namespace fs = std::filesystem;
using namespace engine;

namespace {

int CountIn(const Json& object, const fs::path& assets, int nesting);

// LevelManager components of the objects of a list, with their children and the prefabs they
// are instances of.
int CountInList(const Json& list, const fs::path& assets, int nesting) {
    int count = 0;
    if (list.is_array())
        for (const Json& o : list) count += CountIn(o, assets, nesting);
    return count;
}

int CountIn(const Json& object, const fs::path& assets, int nesting) {
    if (!object.is_object() || nesting > DataLimits::kPrefabNesting) return 0;
    int count = 0;
    if (auto it = object.find("components"); it != object.end() && it->is_array())
        for (const Json& c : *it)
            if (c.is_object() && c.value("type", Json()).is_string() && c["type"] == "LevelManager") ++count;
    if (auto it = object.find("prefab"); it != object.end() && it->is_string()) {
        std::string file = Assets::FileFor(it->get<std::string>() + ".json");
        std::string text, path, why;
        Json prefab;
        if (!file.empty() && ReadDataFile(file, DataFile::Scene, text, why) && ParseDataJson(text, prefab, path, why))
            count += CountIn(prefab, assets, nesting + 1);
    }
    if (auto it = object.find("children"); it != object.end()) count += CountInList(*it, assets, nesting);
    return count;
}

// LevelManager components in a scene file, read from its data alone: building the scene to
// count them would use up object ids and change how the run plays. -1 when it cannot be read
// (the loader's own check reports that).
int Managers(const fs::path& file, const fs::path& assets) {
    std::string text, path, why;
    Json doc;
    if (!ReadDataFile(file.string(), DataFile::Scene, text, why) || !ParseDataJson(text, doc, path, why) ||
        !doc.is_object())
        return -1;
    return CountInList(doc.value("objects", Json()), assets, 0);
}

}  // namespace

std::vector<std::string> CheckLevelFrame(const std::string& assetsDir, bool everyScene) {
    std::vector<std::string> problems;
    fs::path scenes = fs::path(assetsDir) / "scenes";
    std::vector<std::string> build;
    LoadError error;
    if (!SceneLoader::LoadBuildList((scenes / "build.json").string(), build, error)) return problems;  // said elsewhere
    if (build.size() < 2)
        problems.push_back((scenes / "build.json").string() +
                           ": /scenes: the build list has only the start scene: the game needs a level after it");
    // A second manager loads the level again on its own start, and that level's start again.
    for (size_t i = 0; i < build.size() && (i == 0 || everyScene); ++i) {
        fs::path file = scenes / (build[i] + ".json");
        int count = Managers(file, assetsDir);
        if (i == 0 && count > 1)
            problems.push_back(file.string() + ": " + std::to_string(count) +
                               " LevelManager objects: the start scene needs exactly one");
        if (i > 0 && count > 0)
            problems.push_back(file.string() + ": a LevelManager in a level scene: only the start scene has one");
    }
    return problems;
}

}  // namespace game
