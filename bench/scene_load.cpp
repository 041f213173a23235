// How long a level scene takes to load and wake up, each route level and a fight level
// (target: 10 ms at most). Each measured load replaces the level loaded before it and runs the new
// scene's Starts; between loads, untimed, the world plays a few frames with physics steps, as the
// game does, so that every load meets a world in the state play leaves it in (a world that is
// never stepped keeps what the last scene left behind, and each load would then cost more).
//   bench_scene_load --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kSettlingFrames = 5;

void BM_LoadLevel(benchmark::State& state, const char* scene) {
    testing_support::TestWorld tw;
    if (!tw.Load(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    tw.Step(kSettlingFrames, kFrame);
    for (auto _ : state) {
        if (!tw.Load(scene)) {
            state.SkipWithError("the scene did not load again");
            return;
        }
        tw.Step(1, 0);  // the Starts of the new scene
        state.PauseTiming();
        tw.Step(kSettlingFrames, kFrame);
        state.ResumeTiming();
    }
    state.SetLabel("target: <= 10 ms");
}
BENCHMARK_CAPTURE(BM_LoadLevel, Level1, "Level1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, Level2, "Level2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, Level3, "Level3")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, Level4, "Level4")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
