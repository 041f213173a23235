#include "engine/core/Assets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/LoaderDetail.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct LoaderEntry {
    std::type_index type;
    std::vector<std::string> extensions;
    Assets::Loader load;
};

// What the store knows of one asset to tell when nothing can use it any more.
struct Held {
    Ref<Object> self;
    uint64_t scene = 0;             // the last scene build that asked for it (or whose play did)
    bool kept = false;              // for the world's life: asked for by code, or by a kept object's scene
    bool owned = false;             // made by the store and deleted by it (prefab templates are the World's)
    std::vector<Ref<Object>> uses;  // what its file asked for while it loaded: goes where it goes
};

struct Store {
    std::string root = "assets";
    std::vector<LoaderEntry> loaders;
    std::map<std::pair<std::string, std::type_index>, Ref<Object>> cache;
    // One object per file and loader, whichever type it was asked for as (a DataAsset, an EnemyType).
    std::map<std::pair<std::string, const LoaderEntry*>, Ref<Object>> byFile;
    std::unordered_map<const Object*, Held> held;
    std::set<std::pair<std::string, std::type_index>> loading;
    // One list per file loading right now, innermost last: the assets it has asked for so far.
    std::vector<std::vector<Ref<Object>>> asking;
    uint64_t scene = 0;  // counts scene builds
    int building = 0;    // inside BeginSceneBuild / EndSceneBuild
};

Store& S() {
    static Store store;
    return store;
}

// The loader for `type`: registered for it, or for the nearest registered base (data assets).
const LoaderEntry* LoaderFor(std::type_index type) {
    for (const TypeInfo* t = Types::Find(type);; t = t->base) {
        std::type_index key = t ? t->cppType : type;
        for (auto& l : S().loaders)
            if (l.type == key) return &l;
        if (!t || !t->base) return nullptr;
    }
}

// Marks an asset, and what it uses, as asked for by the current scene.
void Stamp(Held& h) {
    Store& s = S();
    if (h.scene == s.scene) return;
    h.scene = s.scene;
    for (const Ref<Object>& u : h.uses)
        if (auto it = s.held.find(u.get()); u && it != s.held.end()) Stamp(it->second);
}

void Keep(Held& h) {
    if (h.kept) return;
    h.kept = true;
    Store& s = S();
    for (const Ref<Object>& u : h.uses)
        if (auto it = s.held.find(u.get()); u && it != s.held.end()) Keep(it->second);
}

// Called for every asset handed out, fresh or cached.
void Asked(Object* o, bool byCode) {
    Store& s = S();
    auto it = s.held.find(o);
    if (it == s.held.end() || it->second.self.get() != o) return;
    Stamp(it->second);
    if (byCode) Keep(it->second);
    if (!s.asking.empty()) {
        auto& uses = s.asking.back();
        if (std::none_of(uses.begin(), uses.end(), [o](const Ref<Object>& u) { return u.get() == o; }))
            uses.emplace_back(o);
    }
}

enum class Outcome { Loaded, Missing, WrongType, Broken };

Object* LoadChecked(const std::string& path, std::type_index type, std::string& error, Outcome& outcome) {
    Store& s = S();
    auto key = std::make_pair(path, type);
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        if (Object* o = it->second.get()) {
            outcome = Outcome::Loaded;
            return o;
        }
        s.cache.erase(it);
    }
    outcome = Outcome::Broken;
    const LoaderEntry* loader = LoaderFor(type);
    if (!loader) {
        error = "no loader for assets of type " + detail::TypeDisplayName(type);
        return nullptr;
    }
    std::string file;
    bool leaves = false;
    for (const std::string& ext : loader->extensions) {
        std::string candidate = Assets::FileFor(path.ends_with(ext) ? path : path + ext);
        std::error_code ec;
        leaves = leaves || candidate.empty();
        if (!candidate.empty() && fs::is_regular_file(candidate, ec)) {
            file = candidate;
            break;
        }
    }
    if (file.empty()) {
        outcome = Outcome::Missing;
        error = leaves ? "the asset path \"" + path + "\" leaves the assets folder" : "no asset \"" + path + "\" in " + s.root;
        return nullptr;
    }
    const TypeInfo* wanted = Types::Find(type);
    auto fileKey = std::make_pair(file, loader);
    if (auto it = s.byFile.find(fileKey); it != s.byFile.end()) {
        if (Object* o = it->second.get()) {
            const TypeInfo* actual = dynamic_cast<GameObject*>(o) ? nullptr : Types::Of(*o);
            if (wanted && actual && !actual->IsA(wanted)) {
                error = file + ": is a " + actual->name + ", not a " + wanted->name;
                outcome = Outcome::WrongType;
                return nullptr;
            }
            s.cache[key] = Ref<Object>(o);
            outcome = Outcome::Loaded;
            return o;
        }
    }
    if (s.loading.count(key)) {
        error = "\"" + path + "\" refers to itself while it loads";
        return nullptr;
    }
    s.loading.insert(key);
    s.asking.emplace_back();
    Object* made = nullptr;
    try {
        made = loader->load(file, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    std::vector<Ref<Object>> uses = std::move(s.asking.back());
    s.asking.pop_back();
    s.loading.erase(key);
    if (!made) {
        if (error.empty()) error = file + ": cannot be loaded";
        return nullptr;
    }
    auto* go = dynamic_cast<GameObject*>(made);
    Held& held = s.held[made] = Held{};  // a fresh start, should a dropped asset have had this address
    held.self = made;
    held.owned = !go;  // prefab templates belong to the World
    held.uses = std::move(uses);
    Stamp(held);
    s.byFile[fileKey] = Ref<Object>(made);
    const TypeInfo* actual = go ? nullptr : Types::Of(*made);
    if (wanted && actual && !actual->IsA(wanted)) {
        // Kept for whoever asks for it as what it is.
        error = file + ": is a " + actual->name + ", not a " + wanted->name;
        outcome = Outcome::WrongType;
        return nullptr;
    }
    s.cache[key] = Ref<Object>(made);
    outcome = Outcome::Loaded;
    return made;
}

// LoadChecked, noting who asked: code (kept for good), a scene build, or a file loading.
Object* LoadNoted(const std::string& path, std::type_index type, std::string& error, Outcome& outcome) {
    Store& s = S();
    const bool byCode = s.asking.empty() && s.building == 0;
    Object* o = LoadChecked(path, type, error, outcome);
    if (o) Asked(o, byCode);
    return o;
}

}  // namespace

Object* Assets::Load(const std::string& path, std::type_index type, std::string& error) {
    Outcome outcome;
    return LoadNoted(path, type, error, outcome);
}

Object* Assets::Load(const std::string& path, std::type_index type) {
    std::string error;
    Outcome outcome;
    Object* o = LoadNoted(path, type, error, outcome);
    // A missing asset is the caller's call; a file that exists but is wrong is worth a line.
    if (!o && (outcome == Outcome::Broken || outcome == Outcome::WrongType)) Log::Error(error);
    return o;
}

std::vector<Object*> Assets::LoadAll(const std::string& folder, std::type_index type) {
    std::vector<Object*> out;
    const LoaderEntry* loader = LoaderFor(type);
    std::string dir = FileFor(folder);
    std::error_code ec;
    if (!loader || dir.empty() || !fs::is_directory(dir, ec)) return out;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        if (std::find(loader->extensions.begin(), loader->extensions.end(), ext) == loader->extensions.end()) continue;
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    std::string prefix = folder.empty() || folder.ends_with("/") ? folder : folder + "/";
    for (const std::string& name : names) {
        std::string error;
        Outcome outcome;
        Object* o = LoadNoted(prefix + name, type, error, outcome);
        if (o) {
            out.push_back(o);
        } else if (outcome == Outcome::Broken) {
            Log::Error(error);  // other kinds of asset may share the folder; broken files may not
        }
    }
    return out;
}

void Assets::RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
    for (auto& l : S().loaders)
        if (l.type == type) {
            l.extensions = std::move(extensions);
            l.load = std::move(loader);
            return;
        }
    S().loaders.push_back({type, std::move(extensions), std::move(loader)});
}

void Assets::ClearCache() {
    Store& s = S();
    s.cache.clear();
    s.byFile.clear();
    std::vector<Object*> owned;
    for (auto& [o, h] : s.held)
        if (h.owned && h.self) owned.push_back(h.self.get());
    s.held.clear();
    for (Object* o : owned) delete o;
}

void Assets::BeginSceneBuild() {
    Store& s = S();
    if (s.building++ == 0) ++s.scene;
}

void Assets::EndSceneBuild() {
    Store& s = S();
    if (s.building > 0) --s.building;
}

void Assets::KeepSceneAssets() {
    Store& s = S();
    for (auto& [o, h] : s.held)
        if (h.scene == s.scene) Keep(h);
}

int Assets::UnloadUnused() {
    Store& s = S();
    if (!s.asking.empty() || s.building > 0) return 0;
    std::vector<Object*> owned;
    std::vector<GameObject*> templates;
    World* world = World::TryCurrent();
    for (auto& [o, h] : s.held) {
        Object* object = h.self.get();
        if (!object || h.kept || h.scene == s.scene) continue;
        if (h.owned)
            owned.push_back(object);
        else if (auto* go = dynamic_cast<GameObject*>(object); go && world)
            templates.push_back(go);
    }
    for (GameObject* go : templates) world->DestroyNow(go);
    for (Object* o : owned) delete o;
    std::erase_if(s.held, [](const auto& entry) { return !entry.second.self; });
    std::erase_if(s.cache, [](const auto& entry) { return !entry.second; });
    std::erase_if(s.byFile, [](const auto& entry) { return !entry.second; });
    return static_cast<int>(owned.size() + templates.size());
}

int Assets::CachedCount() {
    const Store& s = S();
    return static_cast<int>(
        std::count_if(s.held.begin(), s.held.end(), [](const auto& e) { return bool(e.second.self); }));
}

void Assets::Root(const std::string& dir) { S().root = dir; }

const std::string& Assets::Root() { return S().root; }

std::string Assets::FileFor(const std::string& relative) {
    if (relative.empty()) return {};
    fs::path p(relative);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return {};
    for (const auto& part : p)
        if (part == "..") return {};
    fs::path file = (fs::path(S().root) / p).lexically_normal();
    // A symbolic link inside the assets folder may not lead out of it.
    std::error_code ec;
    fs::path root = fs::weakly_canonical(S().root, ec);
    fs::path real = ec ? fs::path() : fs::weakly_canonical(file, ec);
    if (ec) return file.string();
    auto [r, f] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r != root.end()) return {};
    return file.string();
}

}  // namespace engine
