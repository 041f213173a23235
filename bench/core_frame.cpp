// The cost of a frame with 1,000 components and 500 running timed routines, and the heap
// allocations of a steady-state frame (target: none).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Supplies the per-frame component load: each Update writes a new rotation, so the transform
// changes in every frame with a nonzero time step.
struct Spinner : Component {
    float angle = 0;
    void Update() override {
        angle += Time::deltaTime() * 90.0f;
        transform()->localRotation(Euler(0, angle, 0));
    }
};

struct Waiter : Component {
    // Never returns, so a started routine stays live for the whole run. `kind` picks the wait it
    // repeats; at 1/60 s a frame, the 0.05 s wait spans about three frames, so those routines do
    // not resume in every frame.
    Routine Loop(int kind) {
        for (;;) {
            if (kind == 0) co_await NextFrame{};
            else if (kind == 1) co_await WaitForSeconds{0.05};
            else co_await EndOfFrame{};
        }
    }
};

void BM_FrameWith1000ComponentsAnd500Routines(benchmark::State& state) {
    testing_support::TestWorld tw;
    std::vector<Waiter*> waiters;
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("o");
        go->AddComponent<Spinner>();
        // Even indices only: 500 of the 1,000 objects get a routine.
        if (i % 2 == 0) waiters.push_back(go->AddComponent<Waiter>());
    }
    tw.Step();
    // `i % 3` spreads the 500 routines over the three waits as 167, 167 and 166.
    for (size_t i = 0; i < waiters.size(); ++i) waiters[i]->StartCoroutine(waiters[i]->Loop(static_cast<int>(i % 3)));
    tw.Step(10);  // warm the recycled buffers
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        // Taking the difference around Frame alone keeps setup and warm-up allocations out of the
        // total.
        long before = bench_alloc::count.load();
        tw.world().Frame(1.0 / 60.0);
        allocations += bench_alloc::count.load() - before;
        ++frames;
    }
    if (allocations > 0) {
        state.SkipWithError((std::to_string(allocations) + " heap allocations in the measured frames").c_str());
        return;
    }
    state.SetLabel("target: 0 allocations");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWith1000ComponentsAnd500Routines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
