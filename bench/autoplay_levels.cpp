// Whole levels headless, as `tetherline --headless --autoplay --until-finished` plays them: the
// start scene, then the level played by the built-in player (taps only, human pauses), frames of
// 1/60 s of real time. Reports how many seconds of play are simulated per second of wall time
// from the frame that loads the level to its end (the loading frame included), the slowest
// frame's cost (a level is loaded inside a frame, so it counts one load), and the heap
// allocations of the level's frames from its second frame on that make no object (a run that
// sees one fails).
//   level:1..3 route levels (target: 1000 x real time at least), level:4 and level:7 fight levels
//   (target: 300 x at least)
//   bench_autoplay_levels --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/app/RunState.h"
#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "game/bot/Autoplay.h"
#include "game/frame/LevelManager.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kGiveUp = 600;  // real seconds of play after which the run counts as stuck

void BM_AutoplayLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::string scene = "Level" + std::to_string(level);
    const std::string end = "Level end: " + std::to_string(level) + " Result:";
    double simulated = 0, wall = 0, slowest = 0;
    long frames = 0, allocs = 0;
    for (auto _ : state) {
        // A fresh game each run, with the stored progress at this level.
        auto tw = std::make_unique<testing_support::TestWorld>();
        std::vector<std::string> build;
        LoadError error;
        if (!SceneLoader::LoadBuildList(Assets::FileFor("scenes/build.json"), build, error)) {
            state.SkipWithError("scenes/build.json did not load");
            return;
        }
        tw->world().SetBuildList(build);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("CurrentLevel", level);
        game::LevelManager::LaunchLevelOverride = 0;
        RunState::Reset();
        if (!tw->world().LoadSceneNow(build[0], 0)) {
            state.SkipWithError("the start scene did not load");
            return;
        }
        game::Autoplay::Launch(true);

        double runWall = 0, start = -1;
        long levelFrames = 0;
        while (Log::Count(LogLevel::Info, end) == 0) {
            const double now = tw->world().clock().unscaledTime;
            if (now > kGiveUp) {
                state.SkipWithError("the autoplay did not finish the level");
                return;
            }
            const long before = bench_alloc::count.load();
            const uint64_t objects = Object::madeCount();
            auto t0 = std::chrono::steady_clock::now();
            tw->world().Frame(kFrame);
            double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const long made = bench_alloc::count.load() - before;
            SceneData* active = tw->world().activeScene();
            if (start < 0 && active && active->name == scene) start = now;  // this frame loaded it
            if (start < 0) continue;
            // A frame that makes objects (an effect, a material copy) may allocate.
            if (levelFrames++ > 0 && Object::madeCount() == objects) allocs += made;
            runWall += cost;
            slowest = std::max(slowest, cost);
        }
        if (Log::Count(LogLevel::Info, end + " win") == 0) {
            state.SkipWithError(("the autoplay did not win " + scene).c_str());
            return;
        }
        simulated += tw->world().clock().unscaledTime - start;
        wall += runWall;
        frames += levelFrames;
        state.SetIterationTime(runWall);
        state.PauseTiming();
        tw.reset();
        PlayerPrefs::Close();
        state.ResumeTiming();
    }
    const double speed = wall > 0 ? simulated / wall : 0;
    if (allocs > 0) {
        // The run fails; its speed is still worth seeing.
        std::fprintf(stderr, "%s: %.0f x real time, mean frame %.1f us, slowest %.2f ms\n", scene.c_str(), speed,
                     frames ? wall / static_cast<double>(frames) * 1e6 : 0, slowest * 1000);
        state.SkipWithError((std::to_string(allocs) + " heap allocations in " + std::to_string(frames) +
                             " frames of " + scene + " after its first")
                                .c_str());
        return;
    }
    state.SetLabel(level >= 4 ? "target: >= 300 x real time, 0 allocations" : "target: >= 1000 x real time, 0 allocations");
    state.counters["sim_s_per_wall_s"] = speed;
    state.counters["slowest_frame_ms"] = slowest * 1000;
    state.counters["mean_frame_us"] = frames ? wall / static_cast<double>(frames) * 1e6 : 0;
    state.counters["frames_per_run"] = state.iterations() ? double(frames) / state.iterations() : 0;
}
BENCHMARK(BM_AutoplayLevel)->ArgName("level")->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
