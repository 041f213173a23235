#pragma once
// The asset store: typed assets by path relative to the assets folder, without extension
// ("Materials/Faces/Stylized/Alive/AliveFace0", "prefabs/Player"), cached while something may use
// them. A missing asset is reported as none (null) and the caller decides.
//
// What a scene file asks for while it builds belongs to that scene, with everything those assets
// asked for in turn (a prefab's materials, a material's texture); once the next scene has replaced
// it, UnloadUnused drops whatever the new scene did not ask for. Assets asked for by code (a face
// library filled at start, a sound played, a test) may be kept anywhere, so they are kept for the
// world's life, and so is everything a scene had asked for when one of its objects was kept across
// loads. Everything else holds assets through Refs, which read null, never dangle, should an
// asset go while held.
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Assets {
public:
    template <class T>
    static T* Load(const std::string& path) {
        return dynamic_cast<T*>(Load(path, std::type_index(typeid(T))));
    }
    /// Every asset of type T directly inside `folder`, in name order.
    template <class T>
    static std::vector<T*> LoadAll(const std::string& folder) {
        std::vector<T*> out;
        for (Object* o : LoadAll(folder, std::type_index(typeid(T))))
            if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
        return out;
    }
    static Object* Load(const std::string& path, std::type_index type);
    static std::vector<Object*> LoadAll(const std::string& folder, std::type_index type);
    /// Like Load, but says what went wrong (the loader's message) instead of logging nothing.
    static Object* Load(const std::string& path, std::type_index type, std::string& error);

    /// Makes an asset of `type` from a file; returns null and sets `error` on failure.
    using Loader = std::function<Object*(const std::string& file, std::string& error)>;
    /// Registers how files with these extensions (".json", ".png") become assets of `type`
    /// (and of its registered subtypes, for data assets). Modules call this when they register.
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);

    /// Forgets every cached asset and deletes those the store made (prefab templates are game
    /// objects and belong to the World, which frees them).
    static void ClearCache();

    /// Brackets the building of a scene file that is to replace the loaded scene: what is asked
    /// for in between belongs to that scene instead of being kept for good.
    static void BeginSceneBuild();
    static void EndSceneBuild();
    /// Keeps for the world's life everything the current scene has asked for so far: one of its
    /// objects is kept across loads and may hold any of it (DontDestroyOnLoad calls this).
    static void KeepSceneAssets();
    /// Drops every asset neither kept nor asked for since the last BeginSceneBuild: call it once
    /// the built scene has replaced the old one. Prefab templates go back to the World. Does
    /// nothing while an asset loads. Returns how many assets went.
    static int UnloadUnused();
    /// Assets held right now (each once, whatever paths and types it was asked for by).
    static int CachedCount();
    /// The assets folder; paths never reach outside it.
    static void Root(const std::string& dir);
    static const std::string& Root();
    /// Resolves a relative asset path to a file under the root; "" when it would leave the root.
    static std::string FileFor(const std::string& relative);
};

}  // namespace engine
