#pragma once
// The asset store: typed assets by path relative to the assets folder, without extension
// ("Materials/Faces/Stylized/Alive/AliveFace0", "prefabs/Player"), cached for the world's life.
// A missing asset is reported as none (null) and the caller decides.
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
    /// The assets folder; paths never reach outside it.
    static void Root(const std::string& dir);
    static const std::string& Root();
    /// Resolves a relative asset path to a file under the root; "" when it would leave the root.
    static std::string FileFor(const std::string& relative);
};

}  // namespace engine
