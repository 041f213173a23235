/*
 * Runs the program from command line to exit code: it checks inputs and outputs, opens the data
 * folder and any display, loads the first scene, plays frames, then writes the results. RunChecked
 * does this in order and hands the frame loop to Run, which has one driver each for headless play,
 * window play and replays. The three drivers share Run::Frame, which records around each world
 * step, and GoOn, which decides whether another frame follows. RunOutputs carries the writers and
 * the frame counters between RunChecked and Run. Inputs are checked before a window opens, so a
 * bad file ends the run early.
 */
#include "engine/app/Program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "engine/app/CommandLine.h"
#include "engine/app/Display.h"
#include "engine/app/EngineTypes.h"
#include "engine/app/Replay.h"
#include "engine/app/RunState.h"
#include "engine/app/ScreenPoint.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Input.h"
#include "engine/core/Loader.h"
#include "engine/core/LoaderLimits.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Publisher.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one are treated alike, so the choice falls from XDG_DATA_HOME to
// HOME to a folder relative to the working directory. With only HOME=/h set, the result is
// /h/.local/share/tetherline.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "tetherline").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "tetherline").string();
    return "tetherline-data";
}

/// The assets folder: beside the executable when installed, else the source tree it was built from.
std::string FindAssets(const char* argv0, const std::string& sourceAssets) {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    // Without a readable /proc/self/exe the program's own name has to do, resolved against the
    // working directory.
    if (ec) exe = fs::absolute(argv0, ec);
    // A candidate counts only if it holds scenes/build.json, so an unrelated folder called assets
    // beside the executable is passed over. The source tree is asked only to be a folder.
    for (fs::path candidate : {exe.parent_path() / "assets", exe.parent_path() / ".." / "share" / "tetherline" / "assets"})
        if (fs::is_regular_file(candidate / "scenes" / "build.json", ec)) return candidate.string();
    if (!sourceAssets.empty() && fs::is_directory(sourceAssets, ec)) return sourceAssets;
    return "assets";
}

// An output named on the command line is tried at start, so a run never plays to its end only
// to fail to write it. A file made by the try is taken away again.
bool CheckOutput(const std::string& flag, const std::string& path, std::string& error) {
    if (path.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = flag + " " + path + ": is a folder, not a file";
        return false;
    }
    // The link itself is looked at, not its target: a dangling link counts as existing, so the
    // unlink below does not remove the user's link.
    bool existed = fs::exists(fs::symlink_status(path, ec));
    // Non-blocking: a FIFO without a reader is refused instead of waited on.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = flag + " " + path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    // The open succeeds on a FIFO that does have a reader, so the kind of file is asked of the
    // open descriptor as well.
    bool fifo = ::fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    ::close(fd);
    // Appending without writing leaves an existing file as it was, so only a file that was not
    // there before has to be removed.
    if (!existed) ::unlink(path.c_str());
    if (fifo) {
        error = flag + " " + path + ": is not a regular file";
        return false;
    }
    return true;
}

// assets/physics.json, checked the same way by the run and by --check-scenes: "" when it is
// good or absent, else "<file>: <what>" (malformed JSON with its line and column).
std::string CheckPhysicsSettings(const std::string& assets) {
    std::string file = (fs::path(assets) / "physics.json").string();
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};
    std::string text, path, why;
    nlohmann::json doc;
    if (!ReadDataFile(file, DataFile::Settings, text, why) || !ParseDataJson(text, doc, path, why))
        return file + ": " + (path.empty() ? "" : path + ": ") + why;
    // The probe reads the file too when it is made; its own line would only repeat ours.
    Log::Suppress(true);
    auto probe = std::make_unique<PhysicsWorld>();
    Log::Suppress(false);
    // The probe is a throwaway world: it gets the text already read above, and its verdict becomes
    // the message while the game's own world stays untouched.
    why = probe->LoadSettings(text);
    return why.empty() ? std::string() : file + ": " + why;
}

// Builds one JSON object and writes it as a single line. Keys keep the order they are set in, and
// a key set again replaces the earlier value: the game's counts can replace the standard fields,
// and the run's outputs can replace both.
bool WriteReport(const std::string& path, World& world, const ProgramConfig& config,
                 const nlohmann::ordered_json& outputs, std::string& error) {
    nlohmann::ordered_json r;
    SceneData* scene = world.activeScene();
    r["scene"] = scene ? scene->name : "";
    r["frames"] = world.clock().frameCount;
    r["real_time"] = world.clock().unscaledTime;
    r["game_time"] = world.clock().time;
    r["result"] = RunState::result();
    r["level_id"] = RunState::levelId();
    if (!RunState::error().empty()) r["error"] = RunState::error();
    // An entry with an empty function is left out of the report, since calling an empty
    // std::function throws.
    for (const auto& [key, read] : config.reportCounts)
        if (read) r[key] = read();
    for (const auto& [key, value] : outputs.items()) r[key] = value;
    if (FrameProfile::enabled()) {
        nlohmann::ordered_json& table = r["profile"];
        table["frames"] = FrameProfile::frames();
        for (const FrameProfile::Row& row : FrameProfile::Rows())
            table[row.name] = {{"median_us", row.median}, {"p95_us", row.p95}, {"p99_us", row.p99}, {"max_us", row.max}};
    }
    std::ofstream out(path);
    if (!out) {
        error = "cannot write the report " + path;
        return false;
    }
    out << r.dump() << "\n";
    return static_cast<bool>(out);
}

/// Presses and releases at the scripted moments, in the frame whose real time reaches them.
class TapScript {
public:
    explicit TapScript(std::vector<ScriptedTap> taps) : taps_(std::move(taps)) {}
    void Feed(double frameTime) {
        // The small tolerance absorbs rounding in summed frame times: a tap at 0.5 s still fires
        // in a frame whose time came out as 0.4999999999. The list is read front to back, so an
        // entry holds back those behind it until its own time comes.
        while (next_ < taps_.size() && taps_[next_].time <= frameTime + 1e-9) {
            // The index moves on before the target is looked up, so a tap whose object is not
            // found is reported once and dropped, not tried again next frame.
            const ScriptedTap& t = taps_[next_++];
            Vector2 p{t.x, t.y};
            if (!t.target.empty()) {
                GameObject* target = FindGameObject(t.target);
                if (!target || !ScreenPointOf(target, p)) {
                    Log::Error("taps: no active object \"" + t.target + "\" on the screen at " + std::to_string(t.time) + " s");
                    continue;
                }
            }
            // Both phases are queued before the same frame, so a scripted tap has no hold time.
            Input::QueuePointer(PointerPhase::Down, p);
            Input::QueuePointer(PointerPhase::Up, p);
        }
    }

private:
    std::vector<ScriptedTap> taps_;
    size_t next_ = 0;
};

/// What a run writes as it goes, beside the game: its replay, its trace and its frames.
struct RunOutputs {
    ReplayWriter* record = nullptr;
    StateTrace* trace = nullptr;
    std::function<std::string()> traceState;
    std::string framesDir;  // "" = none
    int framesWritten = 0;
    bool framesFailed = false;
};

// Drives the frame loop for one run. It keeps references to the options, world, taps and outputs,
// so these must outlive it; RunChecked declares them all before it. Build it after the first scene
// has loaded, because the constructor takes the count of failed loads that GoOn compares against.
class Run {
public:
    Run(const ProgramOptions& o, World& w, TapScript& taps, Display* display, RunOutputs& out)
        : o_(o), world_(w), taps_(taps), display_(display), out_(out), failedLoads_(SceneLoader::FailedSceneLoads()) {}

    /// True while the run should go on after the frame just played.
    bool GoOn() const {
        double now = world_.clock().unscaledTime;
        if (world_.quitRequested) return false;
        // A level that cannot load would leave the game where it was for ever.
        if (SceneLoader::FailedSceneLoads() != failedLoads_) {
            // The failure is noted in RunState before the loop ends, because the loops return
            // nothing: RunChecked learns of it afterwards from the result.
            RunState::FailLoad(SceneLoader::LastSceneFailure());
            return false;
        }
        // The limit is compared with real time, not game time, with the same kind of tolerance as
        // the taps: with a limit of 2 s, a clock at 1.9999999995 already ends the run.
        if (o_.seconds && now >= *o_.seconds - 1e-9) return false;
        // Play goes on for one more real second after the finish: a level finished at 12.5 s ends
        // the run at 13.5 s.
        if (o_.untilFinished && RunState::finished() && now >= RunState::finishedAt() + 1.0 - 1e-9) return false;
        return true;
    }

    // Plays fixed steps as fast as the machine allows, without sleeping: at 50 fps each frame gets
    // a delta of 0.02 s whatever it cost. The check comes after the frame, so at least one frame
    // is played even with a limit of 0 seconds.
    void Headless() {
        const double step = 1.0 / o_.fps;
        do {
            // The taps get the time the coming frame will reach, not the time it starts from. At
            // 50 fps a tap at 0.1 s is queued while the clock stands at 0.08 s.
            taps_.Feed(world_.clock().unscaledTime + step);
            Frame(step);
        } while (GoOn());
    }

    /// Plays a replay's frames with their deltas and events, and nothing the window receives;
    /// in the window at the pace they were recorded.
    void Replayed(const Replay& replay) {
        // The pace is kept against an absolute due time, not frame by frame. Deltas of 0.02 and
        // 0.03 s are due 0.02 and 0.05 s after the start, so a slow frame is made up by shorter
        // waits later instead of delaying all that follow.
        double start = display_ && !o_.headless ? display_->Now() : 0, due = 0;
        for (const ReplayFrame& f : replay.frames) {
            if (display_ && !o_.headless) {
                // Events are still polled during a replay, so the window can end it; what they
                // queued is cleared below before the recorded events go in.
                if (!display_->PollEvents()) break;
                due += f.delta;
                double wait = start + due - display_->Now();
                if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
            // What the window took in (its size, the mouse) is not the replay's.
            world_.pointer().pending.clear();
            // A frame without a size keeps the last one, so a size has to be carried only where it
            // changes.
            if (f.width > 0) width_ = f.width, height_ = f.height;
            Input::SetScreenSize(width_, height_);
            for (const PointerEvent& e : f.events) Input::QueuePointer(e.phase, e.position);
            Frame(f.delta);
            if (display_ && !o_.headless) display_->Present();
            if (!GoOn()) break;
        }
    }
    // Call this before Replayed: it sets the size used until a replay frame names its own, in
    // place of the defaults of width_ and height_.
    void ReplaySize(int width, int height) { width_ = width, height_ = height; }

    void Windowed() {
        double last = display_->Now();
        double start = last;
        do {
            if (!display_->PollEvents()) break;
            double now = display_->Now();
            // The delta runs from one poll to the next, so it includes the sleep and the
            // presenting of the frame before. The first one is close to zero.
            double dt = now - last;
            last = now;
            // Scripted taps follow the wall clock since the loop began, so the time spent loading
            // the first scene does not count.
            taps_.Feed(now - start);
            Frame(dt);
            display_->Present();
            int fps = world_.targetFrameRate;
            if (fps > 0) {
                // The next frame is due one period after this one began, so its own work counts
                // towards the period. At 50 fps the period is 20 ms: 12 ms of work leaves 8 ms to
                // sleep, and 25 ms leaves none. A rate of zero or less does not wait at all. The
                // rate is read again each frame, so the game may change it during play.
                double next = now + 1.0 / fps;
                double wait = next - display_->Now();
                if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            }
        } while (GoOn());
    }

private:
    // One frame with what the run records of it: the replay takes the events as the input phase
    // will see them, the trace and the frames the state the frame leaves.
    void Frame(double delta) {
        if (out_.record)
            out_.record->Frame(delta, Input::screenWidth(), Input::screenHeight(), Input::PendingPointerEvents());
        world_.Frame(delta);
        // An unset traceState gives empty text instead of being called, which would throw.
        if (out_.trace) out_.trace->AfterFrame(world_, [&] { return out_.traceState ? out_.traceState() : std::string(); });
        if (!out_.framesDir.empty() && display_ && !out_.framesFailed) {
            char name[32];
            // Files are numbered by frames written, not frames played, so a skipped first frame
            // leaves no gap: the first picture is 000001.png.
            std::snprintf(name, sizeof name, "%06d.png", out_.framesWritten + 1);
            std::string error;
            if (display_->WritePng((fs::path(out_.framesDir) / name).string(), error)) {
                ++out_.framesWritten;
            } else if (world_.clock().frameCount > 1) {
                // A window draws from its second frame on; before that there is nothing to write.
                Log::Error("frames: " + error);
                // One failed write ends the writing of frames, so the log gets a single error; the
                // game plays on and RunChecked turns the flag into exit code 1.
                out_.framesFailed = true;
            }
        }
    }

    const ProgramOptions& o_;
    World& world_;
    TapScript& taps_;
    Display* display_;
    RunOutputs& out_;
    // The loader's count of failed scene loads when the run began; a different count later means a
    // load failed during play.
    int failedLoads_;
    int width_ = 540, height_ = 960;
};

// Collects the problems of the scenes, the game's own check and the physics settings before
// printing, so one call shows them all. They go to standard output, one per line, and the result
// is 0 without problems or 2 with some.
int CheckScenes(const std::string& assets, const ProgramConfig& config) {
    std::vector<std::string> problems = SceneLoader::CheckAll(assets);
    if (config.checkAssets)
        for (std::string& p : config.checkAssets(assets, true)) problems.push_back(std::move(p));
    if (std::string physics = CheckPhysicsSettings(assets); !physics.empty()) problems.push_back(physics);
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    if (problems.empty()) std::printf("every scene and prefab loads\n");
    return problems.empty() ? 0 : 2;
}

// Returns 2 for a bad command line, input or first scene, and 1 for a display that cannot open or
// a failure during play. The order of the steps matters: types are registered before scenes are
// read, and a replay's header replaces options before the display and the level use them.
int RunChecked(int argc, char** argv, const ProgramConfig& config) {
    ProgramOptions o;
    std::string error;
    if (!ParseCommandLine(argc, argv, o, error)) {
        std::fprintf(stderr, "tetherline: %s\n", error.c_str());
        return 2;
    }
    if (o.help) {
        std::printf("%s", HelpText().c_str());
        return 0;
    }
    for (const auto& [flag, path] : {std::pair<const char*, const std::string&>{"--report", o.reportFile},
                                     {"--screenshot", o.screenshotFile},
                                     {"--record", o.recordFile},
                                     {"--trace", o.traceFile}}) {
        if (!CheckOutput(flag, path, error)) {
            std::fprintf(stderr, "tetherline: %s\n", error.c_str());
            return 2;
        }
    }
    if (!o.framesDir.empty()) {
        std::error_code ec;
        fs::create_directories(o.framesDir, ec);
        // The outcome is judged by the folder itself rather than by the error code of making it:
        // it has to exist and be writable, whoever made it.
        if (!fs::is_directory(o.framesDir, ec) || ::access(o.framesDir.c_str(), W_OK) != 0) {
            std::fprintf(stderr, "tetherline: --frames %s: cannot make or write the folder\n", o.framesDir.c_str());
            return 2;
        }
    }
    Log::EchoToStderr(true);
    if (!o.logFile.empty() && !Log::OpenFile(o.logFile)) {
        std::fprintf(stderr, "tetherline: cannot write the log file %s\n", o.logFile.c_str());
        return 2;
    }

    RegisterEngineTypes();
    if (config.registerGameTypes) config.registerGameTypes();
    std::string assets = o.assetsDir.empty() ? FindAssets(argv[0], config.sourceAssets) : o.assetsDir;
    Assets::Root(assets);
    // The scene check ends here, before the data folder is made or the preferences are opened, so
    // it leaves the player's data alone.
    if (o.checkScenes) return CheckScenes(assets, config);
    Replay replay;
    std::string fingerprint;
    if (!o.replayFile.empty() || !o.recordFile.empty()) fingerprint = AssetsFingerprint(assets);
    if (!o.replayFile.empty()) {
        std::string text, why;
        if (!ReadDataFile(o.replayFile, DataFile::Replay, text, why)) {
            std::fprintf(stderr, "tetherline: replay %s: %s\n", o.replayFile.c_str(), why.c_str());
            return 2;
        }
        if (!ParseReplay(o.replayFile, text, replay, error)) {
            std::fprintf(stderr, "tetherline: %s\n", error.c_str());
            return 2;
        }
        // The recorded level, scene and size win over those on the command line, since the
        // recorded taps fit only the screen and scene they were made on. A mismatch of version or
        // assets, by contrast, only warns.
        o.level = replay.header.level;
        o.scene = replay.header.scene;
        o.width = replay.header.width;
        o.height = replay.header.height;
        if (std::string what = ReplayMismatch(replay.header, ProgramVersion(), fingerprint); !what.empty())
            Log::Info("replay " + o.replayFile + ": warning: " + what + "; it may play differently");
        if (replay.truncated)
            Log::Info("replay " + o.replayFile + ": cut short after " + std::to_string(replay.frames.size()) +
                      " frames (no end line); playing what it holds");
    }
    if (std::string physics = CheckPhysicsSettings(assets); !physics.empty()) {
        Log::Error(physics);
        return 2;
    }
    // A scene named directly skips the game's own check, so a test scene can run without the rest
    // of the assets being complete.
    if (config.checkAssets && o.scene.empty()) {
        std::vector<std::string> problems = config.checkAssets(assets, false);
        for (const std::string& p : problems) Log::Error(p);
        if (!problems.empty()) return 2;
    }

    std::vector<ScriptedTap> taps;
    if (!o.tapsFile.empty()) {
        std::string text, why;
        if (!ReadDataFile(o.tapsFile, DataFile::Taps, text, why)) {
            std::fprintf(stderr, "tetherline: taps %s: %s\n", o.tapsFile.c_str(), why.c_str());
            return 2;
        }
        if (!ParseTaps(o.tapsFile, text, taps, error)) {
            std::fprintf(stderr, "tetherline: %s\n", error.c_str());
            return 2;
        }
    }

    std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "tetherline: cannot make the data folder %s\n", dataDir.c_str());
        return 2;
    }
    PlayerPrefs::Open(dataDir);
    if (!o.noAnalytics) Publisher::SetInstance(std::make_unique<FilePublisher>(dataDir));
    RunState::Reset();
    if (o.level && config.setLaunchLevel) config.setLaunchLevel(*o.level);

    // Declared outside the world's block, so the display is still there while the world is
    // destroyed.
    std::unique_ptr<Display> display;
    if (!o.headless) {
        display = Display::OpenWindow(o.width, o.height, o.fullscreen, error);
        if (!display) {
            std::fprintf(stderr, "tetherline: cannot open a window: %s (try --headless)\n", error.c_str());
            return 1;
        }
    } else if (!o.screenshotFile.empty() || !o.framesDir.empty()) {
        // A headless run gets a display only when it has pictures to write; otherwise the pointer
        // stays null and no OpenGL ES is needed.
        display = Display::OpenOffscreen(o.width, o.height, error);
        if (!display) {
            std::fprintf(stderr, "tetherline: %s needs OpenGL ES: %s\n",
                         o.screenshotFile.empty() ? "--frames" : "--screenshot", error.c_str());
            return 1;
        }
    }

    int code = 0;
    {
        // The block ends the world's life before the publisher, preferences and log are closed
        // below, so its teardown can still use them.
        World world;
        Input::SetScreenSize(o.width, o.height);
        // Headless runs (tests, CI, bots) never touch a sound device: their voices run silently.
        Audio::SetMuted(o.mute);
        AudioSystem& audio = world.System<AudioSystem>();
        if (!o.headless && !o.mute) audio.OpenDevice();
        std::vector<std::string> build;
        LoadError loadError;
        if (SceneLoader::LoadBuildList(Assets::FileFor("scenes/build.json"), build, loadError)) {
            world.SetBuildList(build);
        } else if (o.scene.empty()) {
            // A missing or broken build list stops the run only when the first scene has to come
            // from it; with a scene named, play goes on without the list.
            Log::Error(loadError.Text());
            return 2;
        }
        bool loaded = o.scene.empty() ? !build.empty() && world.LoadSceneNow(build[0], 0) : world.LoadSceneNow(o.scene);
        if (!loaded) {
            std::fprintf(stderr, "tetherline: the first scene did not load (see the error above)\n");
            return 2;
        }
        if (o.autoplay && config.startAutoplay) config.startAutoplay(o.untilFinished);
        if (o.autoplay && o.careless && config.carelessAutoplay) config.carelessAutoplay(*o.careless);
        TapScript script(std::move(taps));
        ReplayWriter record;
        StateTrace trace;
        RunOutputs outputs;
        outputs.framesDir = o.framesDir;
        // Frames are many and go on to the clip tool: fast to write matters more than small.
        if (!o.framesDir.empty()) stbi_write_png_compression_level = 1;
        outputs.traceState = config.traceState;
        if (!o.recordFile.empty()) {
            // The options are read after a replay header may have replaced them, so recording
            // while replaying stores the level, scene and size actually played.
            ReplayHeader header{ProgramVersion(), fingerprint, o.level, o.scene, o.width, o.height};
            if (!record.Open(o.recordFile, header, error)) {
                std::fprintf(stderr, "tetherline: %s\n", error.c_str());
                return 2;
            }
            outputs.record = &record;
        }
        if (!o.traceFile.empty()) {
            if (!trace.Open(o.traceFile, error)) {
                std::fprintf(stderr, "tetherline: %s\n", error.c_str());
                return 2;
            }
            outputs.trace = &trace;
        }
        Run run(o, world, script, display.get(), outputs);
        FrameProfile::Enable(o.profile);
        if (!o.replayFile.empty()) {
            Log::Info("replay: playing " + o.replayFile + " (" + std::to_string(replay.frames.size()) + " frames)");
            run.ReplaySize(o.width, o.height);
            run.Replayed(replay);
        } else if (o.headless) {
            run.Headless();
        } else {
            run.Windowed();
        }
        nlohmann::ordered_json where = nlohmann::ordered_json::object();
        if (!o.replayFile.empty()) where["replay"] = o.replayFile;
        if (!o.recordFile.empty()) {
            where["record"] = o.recordFile;
            // Closing tells whether the recording was written. A failure sets the exit code but
            // does not stop the other outputs from being finished.
            if (record.Close()) Log::Info("record: " + std::to_string(record.frames()) + " frames to " + o.recordFile);
            else {
                Log::Error("record: cannot write " + o.recordFile);
                code = 1;
            }
        }
        if (!o.traceFile.empty()) {
            where["trace"] = o.traceFile;
            if (trace.Close()) Log::Info("trace: " + std::to_string(trace.lines()) + " lines to " + o.traceFile);
            else {
                Log::Error("trace: cannot write " + o.traceFile);
                code = 1;
            }
        }
        if (!o.framesDir.empty()) {
            where["frames_dir"] = o.framesDir;
            where["frames_written"] = outputs.framesWritten;
            Log::Info("frames: " + std::to_string(outputs.framesWritten) + " PNGs in " + o.framesDir);
            if (outputs.framesFailed) code = 1;
        }
        if (o.profile) {
            std::istringstream table(FrameProfile::Table());
            for (std::string line; std::getline(table, line);) Log::Info(line);
        }
        if (RunState::result() == "error") {
            std::fprintf(stderr, "tetherline: a scene did not load during play (see the error above)\n");
            code = 1;
        }

        // The picture is taken after the last frame, while the world and the display both still
        // exist.
        if (!o.screenshotFile.empty() && display && !display->WritePng(o.screenshotFile, error)) {
            Log::Error("screenshot: " + error);
            code = 1;
        }
        if (!o.reportFile.empty() && !WriteReport(o.reportFile, world, config, where, error)) {
            Log::Error(error);
            // A failed report replaces an earlier code of 1 with 2.
            code = 2;
        }
    }
    Publisher::SetInstance(nullptr);
    PlayerPrefs::Close();
    // The log closes last, so messages from the two steps before it still reach the file.
    Log::CloseFile();
    return code;
}

}  // namespace

// The outermost catch for standard exceptions: one thrown anywhere in the run becomes a line on
// stderr and exit code 1, after the objects inside RunChecked have been destroyed.
int RunProgram(int argc, char** argv, const ProgramConfig& config) {
    try {
        return RunChecked(argc, argv, config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tetherline: internal error: %s\n", e.what());
        return 1;
    }
}

}  // namespace engine
