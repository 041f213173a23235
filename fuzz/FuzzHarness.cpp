#include "fuzz/FuzzHarness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/app/CommandLine.h"
#include "engine/app/EngineTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/LoaderLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "game/GameTypes.h"

namespace fuzz {

namespace fs = std::filesystem;
using namespace engine;

const char* const kKinds[9] = {"scene", "prefab", "animator", "material", "physics", "prefs", "taps", "cmdline", "json"};

namespace {

struct State {
    fs::path dir;  // a private folder for the input's file (tmpfs when there is one)
    std::unique_ptr<World> world;
    std::unique_ptr<PhysicsWorld> physics;
};

// Never destroyed: the world must not outlive the asset store and the registry it refers to,
// which go first at exit.
State& S() {
    static State* s = new State;
    return *s;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    fs::path file = S().dir / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file.string();
}

std::string Scene(const std::string& file) {
    std::vector<GameObject*> roots;
    LoadError error;
    if (!SceneLoader::LoadScene(file, roots, error)) return error.Text();
    for (GameObject* root : roots) World::Current().DestroyNow(root);
    return {};
}

std::string Prefab(const std::string& file) {
    LoadError error;
    GameObject* prefab = SceneLoader::LoadPrefab(file, error);
    if (!prefab) return error.Text();
    World::Current().DestroyNow(prefab);
    return {};
}

std::string Prefs(const uint8_t* data, size_t size) {
    fs::path prefsDir = S().dir / "data";
    fs::create_directories(prefsDir);
    for (const auto& e : fs::directory_iterator(prefsDir)) fs::remove_all(e.path());
    std::ofstream(prefsDir / "prefs.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PlayerPrefs::Open(prefsDir.string());
    int level = PlayerPrefs::GetInt("CurrentLevel", 1);
    PlayerPrefs::SetInt("CurrentLevel", level < 1000 ? level + 1 : level);
    PlayerPrefs::Close();
    return Log::Lines().empty() ? std::string() : Log::Lines().back().text;
}

std::string CommandLine(const uint8_t* data, size_t size) {
    // Arguments are the input's lines, as a shell would hand them over.
    std::vector<std::string> args{"tetherline"};
    std::string arg;
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += c;
        }
    }
    if (!arg.empty()) args.push_back(arg);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ProgramOptions options;
    std::string error;
    ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
    return error;
}

// The same document down to the kind of each number: the library's == calls 1 and 1.0 equal,
// and the loader reads a whole number and a float differently.
bool SameDocument(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_object()) {
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !SameDocument(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameDocument(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// The data files are read by a quick pass of our own that hands anything unusual to the JSON
// library: whatever the text, the document or the error must be the library's.
std::string Json(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json doc;
    std::string path, why;
    const bool read = ParseDataJson(text, doc, path, why);
    const std::string malformed = "malformed JSON: ";
    if (!read && !why.starts_with(malformed)) return why;  // a limit, which the library does not have
    nlohmann::json expected;
    std::string libraryWhy;
    try {
        expected = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        libraryWhy = malformed + what.substr(what.find("] ") + 2);
    }
    const bool same = read ? libraryWhy.empty() && SameDocument(doc, expected) : why == libraryWhy;
    if (!same) {
        std::fprintf(stderr, "read as %s\nthe library: %s\n", read ? doc.dump().c_str() : why.c_str(),
                     libraryWhy.empty() ? expected.dump().c_str() : libraryWhy.c_str());
        std::abort();
    }
    return why;
}

}  // namespace

void Init(const std::string& assetsDir) {
    State& s = S();
    if (s.world) return;
    Log::EchoToStderr(false);
    s.dir = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    s.dir /= "tetherline-fuzz-" + std::to_string(::getpid());
    fs::create_directories(s.dir);
    RegisterEngineTypes();
    game::RegisterGameTypes();
    Assets::Root(assetsDir);
    s.world = std::make_unique<World>();
    s.physics = std::make_unique<PhysicsWorld>();
}

std::string LoadOne(const std::string& kind, const uint8_t* data, size_t size) {
    State& s = S();
    // The kept log would otherwise grow with every input's error line.
    Log::Clear();
    std::string error;
    if (kind == "scene") return Scene(WriteInput("Fuzz.json", data, size));
    if (kind == "prefab") return Prefab(WriteInput("FuzzPrefab.json", data, size));
    if (kind == "animator") {
        delete AnimatorController::LoadFile(WriteInput("FuzzAnimator.json", data, size), error);
        return error;
    }
    if (kind == "material") {
        delete Material::LoadFile(WriteInput("FuzzMaterial.json", data, size), error);
        return error;
    }
    if (kind == "physics") {
        // As the program checks physics.json at start, then hands it to the physics world.
        std::string text, path;
        nlohmann::json doc;
        std::string file = WriteInput("physics.json", data, size);
        if (!ReadDataFile(file, DataFile::Settings, text, error) || !ParseDataJson(text, doc, path, error)) return error;
        return s.physics->LoadSettings(text);
    }
    if (kind == "prefs") return Prefs(data, size);
    if (kind == "taps") {
        std::string text;
        std::vector<ScriptedTap> taps;
        std::string file = WriteInput("taps.txt", data, size);
        if (ReadDataFile(file, DataFile::Taps, text, error)) ParseTaps(file, text, taps, error);
        return error;
    }
    if (kind == "cmdline") return CommandLine(data, size);
    if (kind == "json") return Json(data, size);
    return "unknown kind of input \"" + kind + "\"";
}

}  // namespace fuzz
