#pragma once
// Scene and prefab files. A scene is assets/scenes/<Name>.json:
//   {"name": "Level1", "settings": {...}, "objects": [ <object>, ... ]}
// an object:
//   {"name": "Hook", "id": "hook", "active": true, "layer": 0, "tag": "Untagged",
//    "transform": {"position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z]},
//    "components": [{"type": "Hook", "enabled": true, "_speed": 30, "_target": "#other/Child"}],
//    "children": [ <object>, ... ]}
// or a prefab instance with overrides:
//   {"prefab": "prefabs/Player", "id": "player", "name": ..., "transform": ...,
//    "overrides": {"Camera/Hook": {"active": false, "components": {"Hook": {"_speed": 40}}}},
//    "children": [ ... added below the instance root ... ]}
// "#id" references resolve among the objects of the same file; "#id/A/B" walks children by name.
// A load that fails builds nothing and reports one error naming the file and the JSON path.
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"

namespace engine {

struct LoadError {
    LoadError() = default;
    LoadError(std::string file_, std::string path_, std::string what_)
        : file(std::move(file_)), path(std::move(path_)), what(std::move(what_)) {}

    std::string file;
    std::string path;  // JSON path, "/objects/3/components/1/_speed"
    std::string what;
    /// Further problems of the same load, listed when --check-scenes collects every out-of-range
    /// value (empty in play, where the first problem ends the load).
    std::vector<LoadError> others;
    /// "<file>: <path>: <what>"
    std::string Text() const;
    /// Text() and the others' texts.
    std::vector<std::string> Lines() const;
};

class SceneLoader {
public:
    /// Builds a scene file's objects detached (no callbacks yet); false and `error` on failure,
    /// leaving nothing behind.
    static bool LoadScene(const std::string& file, std::vector<GameObject*>& roots, LoadError& error);
    /// Scene files that failed to load since the program started, and the latest one's error:
    /// the program ends a run whose level cannot load.
    static int FailedSceneLoads();
    static const std::string& LastSceneFailure();
    static bool LoadSceneJson(const Json& doc, const std::string& fileLabel, std::vector<GameObject*>& roots,
                              LoadError& error);
    /// A prefab file (one object, as in a scene) as a template tree that never gets callbacks.
    /// While CheckAll runs, a prefab whose only faults are out-of-range values comes back with
    /// them in `error`.
    static GameObject* LoadPrefab(const std::string& file, LoadError& error);
    /// A detached deep copy: every registered field copied, references into the tree remapped.
    static GameObject* CloneTree(const GameObject* source);
    /// assets/scenes/build.json: {"scenes": ["Start", "Level1", ...]}
    static bool LoadBuildList(const std::string& file, std::vector<std::string>& names, LoadError& error);
    /// Loads every scene of the build and every prefab without running them; one line per problem.
    static std::vector<std::string> CheckAll(const std::string& assetsDir);
    /// Registers the prefab and data-asset loaders with the asset store and the engine's own
    /// types with the registry; safe to call more than once.
    static void RegisterCoreTypes();
};

/// Base of data assets loaded from JSON with a "type" (outfit sets, enemy types): their fields are
/// registered like a component's.
class DataAsset : public Object {};

}  // namespace engine
