// How long a level scene takes to load and wake up (target: under 50 ms), each level of the build.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

namespace {

void BM_LoadLevel(benchmark::State& state, const char* scene) {
    testing_support::TestWorld tw;
    if (!tw.Load(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state) {
        tw.Load(scene);
        tw.Step(1, 0);  // the Starts of the new scene
    }
}
BENCHMARK_CAPTURE(BM_LoadLevel, Level1, "Level1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, Level2, "Level2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, Level3, "Level3")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
