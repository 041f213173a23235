// The program in the browser: the page's address is its command line (?level=N, ?autoplay=1,
// ?mute=1), prefs.json lives in the browser's storage (IndexedDB, mounted at /data and written
// back whenever the game stored it), analytics lines go to the console, and the browser's
// animation frame is the frame clock, so a hidden tab pauses the game. Built only for the browser.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Display.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/Program.h"
#include "engine/app/RunState.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Input.h"
#include "engine/core/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "engine/services/Publisher.h"

// The query parameter `name` of the page's address as a decimal number, `fallback` without one.
EM_JS(int, tetherline_query_int, (const char* name, int fallback), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (v === null || !/^[0-9]{1,9}$/.test(v)) return fallback;
    return parseInt(v, 10);
});

// Mounts the stored data at /data and starts the game once it has been read back.
EM_JS(void, tetherline_mount_data, (), {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    FS.syncfs(true, function(err) {
        if (err) console.warn('tetherline: the stored progress could not be read: ' + err);
        _tetherline_web_start();
    });
});

EM_JS(void, tetherline_store_data, (), {
    FS.syncfs(false, function(err) {
        if (err) console.warn('tetherline: the progress could not be stored: ' + err);
    });
});

EM_JS(void, tetherline_page_ready, (), {
    if (typeof Module.tetherlineReady === 'function') Module.tetherlineReady();
});

namespace engine {
namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kPrefsFile = "/data/prefs.json";

class ConsolePublisher final : public Publisher {
public:
    void LevelStart(const std::string& levelId, bool measureFps, const std::string& skin,
                    const std::string& gameType) override {
        Print({{"event", "level_start"}, {"level_id", levelId}, {"measure_fps", measureFps},
               {"skin", skin}, {"game_type", gameType}});
    }
    void LevelFinished(const std::string& levelId, int result, int time, const std::string& reason,
                       const std::string& enemy, const std::string& gameType) override {
        Print({{"event", "level_finished"}, {"level_id", levelId}, {"result", result}, {"time", time},
               {"reason", reason}, {"enemy", enemy}, {"game_type", gameType}});
    }

private:
    static void Print(const nlohmann::ordered_json& line) {
        std::printf("analytics %s\n", line.dump().c_str());
        std::fflush(stdout);
    }
};

/// The game's own work per frame, phase by phase (logic, physics, animation, building the frame
/// and handing it to WebGL; the browser draws after the callback returns), printed for each level
/// when it has a result: the same instrument as the native --profile.
void ReportFrameWork(const std::string& level) {
    // The game's logic apart from building the frame, whose GL calls the browser only queues
    // while a native driver may draw inside them.
    double logic = 0, building = 0;
    const FrameProfile::Row* whole = nullptr;
    std::vector<FrameProfile::Row> rows = FrameProfile::Rows();
    for (const FrameProfile::Row& row : rows) {
        if (row.name == "frame") whole = &row;
        else if (row.name == "building the frame" || row.name == "drawing") building += row.median;
        else logic += row.median;
    }
    if (whole)
        std::printf("frame work %s: median %.3f ms, p95 %.3f ms over %d frames; logic %.3f ms, building %.3f ms"
                    " (sums of the phases' medians)\n",
                    level.c_str(), whole->median / 1000, whole->p95 / 1000, FrameProfile::frames(), logic / 1000,
                    building / 1000);
    std::printf("%s", FrameProfile::Table().c_str());
    std::fflush(stdout);
    FrameProfile::Reset();
}

struct WebRun {
    ProgramConfig config;
    bool autoplay = false;
    bool mute = false;
    int level = 0;
    std::unique_ptr<Display> display;
    std::unique_ptr<World> world;
    double lastTime = -1;
    long long prefsStamp = 0;
    bool reported = false;
};

WebRun* run = nullptr;

// The browser's files keep their times to the millisecond: a changed stamp is a new prefs.json.
long long PrefsStamp() {
    struct stat st{};
    if (stat(kPrefsFile, &st) != 0) return 0;
    return (long long)st.st_mtim.tv_sec * 1000000 + st.st_mtim.tv_nsec / 1000 + st.st_size;
}

EM_BOOL Frame(double timeMs, void*) {
    WebRun& r = *run;
    double dt = r.lastTime < 0 ? 0.0 : (timeMs - r.lastTime) / 1000.0;
    r.lastTime = timeMs;
    r.display->PollEvents();
    r.world->Frame(dt);
    // A level's figures are printed once it has a result, for the page and its test to read.
    if (RunState::finished() && !r.reported) {
        r.reported = true;
        ReportFrameWork(RunState::levelId());
    }
    if (long long stamp = PrefsStamp(); stamp != r.prefsStamp) {
        r.prefsStamp = stamp;
        tetherline_store_data();
    }
    return EM_TRUE;
}

bool Start(WebRun& r) {
    RegisterEngineTypes();
    if (r.config.registerGameTypes) r.config.registerGameTypes();
    Assets::Root("/assets");
    PlayerPrefs::Open(kDataDir);
    r.prefsStamp = PrefsStamp();
    Publisher::SetInstance(std::make_unique<ConsolePublisher>());
    FrameProfile::Enable(true);
    RunState::Reset();
    if (r.level > 0 && r.config.setLaunchLevel) r.config.setLaunchLevel(r.level);

    std::string error;
    r.display = Display::OpenWindow(0, 0, false, error);
    if (!r.display) {
        Log::Error("cannot draw: " + error);
        return false;
    }
    r.world = std::make_unique<World>();
    // Web Audio starts with the page's first touch or click; ?mute=1 keeps it silent.
    Audio::SetMuted(r.mute);
    if (!r.mute) r.world->System<AudioSystem>().OpenDevice();
    std::vector<std::string> build;
    LoadError loadError;
    if (!SceneLoader::LoadBuildList(Assets::FileFor("scenes/build.json"), build, loadError)) {
        Log::Error(loadError.Text());
        return false;
    }
    r.world->SetBuildList(build);
    if (build.empty() || !r.world->LoadSceneNow(build[0], 0)) {
        Log::Error("the first scene did not load");
        return false;
    }
    if (r.autoplay && r.config.startAutoplay) r.config.startAutoplay(false);
    emscripten_request_animation_frame_loop(&Frame, nullptr);
    tetherline_page_ready();
    std::printf("tetherline: running %s\n", build[0].c_str());
    std::fflush(stdout);
    return true;
}

}  // namespace

int RunProgram(int, char**, const ProgramConfig& config) {
    Log::EchoToStderr(true);
    run = new WebRun();  // lives as long as the page
    run->config = config;
    run->autoplay = tetherline_query_int("autoplay", 0) != 0;
    run->level = tetherline_query_int("level", 0);
    run->mute = tetherline_query_int("mute", 0) != 0;
    tetherline_mount_data();
    return 0;
}

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void tetherline_web_start() {
    if (!engine::Start(*engine::run)) std::printf("tetherline: the game could not start (see the error above)\n");
}
#endif
