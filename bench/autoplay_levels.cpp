// A whole game headless: the start scene, then Level1 to Level3 played by the built-in player
// (taps only, human pauses), frames of 1/60 s of real time, as `tetherline --headless --autoplay`
// runs them. Reports how many seconds of play are simulated per second of wall time (the levels
// must run far faster than real time for the end-to-end tests) and the slowest frame's cost (one
// frame must stay well inside 16.7 ms to hold 60 frames per second on a phone; a level is
// loaded inside a frame, so the slowest frame counts one load).
//   bench_autoplay_levels --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

void BM_AutoplayThreeLevels(benchmark::State& state) {
    double simulated = 0, wall = 0, slowest = 0;
    long frames = 0;
    for (auto _ : state) {
        // A fresh game each run: progress at level 1, nothing carried over from the last run.
        auto tw = std::make_unique<testing_support::TestWorld>();
        std::vector<std::string> build;
        LoadError error;
        if (!SceneLoader::LoadBuildList(Assets::FileFor("scenes/build.json"), build, error)) {
            state.SkipWithError("scenes/build.json did not load");
            return;
        }
        tw->world().SetBuildList(build);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("CurrentLevel", 1);
        game::LevelManager::LaunchLevelOverride = 0;
        RunState::Reset();
        if (!tw->world().LoadSceneNow(build[0], 0)) {
            state.SkipWithError("the start scene did not load");
            return;
        }
        game::Autoplay::Launch(false);

        double runWall = 0;
        const double start = tw->world().clock().unscaledTime;
        while (Log::Count(LogLevel::Info, "Level end: 3 Result:") == 0) {
            if (tw->world().clock().unscaledTime - start > kGiveUp || Log::Count(LogLevel::Info, "Result: lose")) {
                state.SkipWithError("the autoplay did not win the three levels");
                return;
            }
            auto t0 = std::chrono::steady_clock::now();
            tw->world().Frame(kFrame);
            double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            runWall += cost;
            slowest = std::max(slowest, cost);
            ++frames;
        }
        simulated += tw->world().clock().unscaledTime - start;
        wall += runWall;
        state.SetIterationTime(runWall);
        state.PauseTiming();
        tw.reset();
        PlayerPrefs::Close();
        state.ResumeTiming();
    }
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["slowest_frame_ms"] = slowest * 1000;
    state.counters["mean_frame_us"] = frames ? wall / frames * 1e6 : 0;
    state.counters["frames_per_run"] = state.iterations() ? double(frames) / state.iterations() : 0;
    state.counters["sim_s_per_run"] = state.iterations() ? simulated / state.iterations() : 0;
}
BENCHMARK(BM_AutoplayThreeLevels)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
