// Eight enemy figures animated by the figure's controller: the cost of the animation phase per
// frame, and its heap allocations per frame (target: none). Parameters change as the game would
// change them, so transitions and blends are part of the figure.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr int kFigures = 8;

// A bare figure: the nodes the controller animates, nothing else.
GameObject* MakeFigure(const AnimatorController& controller, int index) {
    GameObject* root = GameObject::Create("Enemy" + std::to_string(index));
    for (const AnimationBinding& b : controller.bindings) testing_support::MakePath(root->transform(), b.path);
    return root;
}

// Every 30 frames each figure gets the next of the game's parameter changes.
void DriveFigure(Animator& a, int frame, int index) {
    if ((frame + index * 7) % 30 != 0) return;
    switch (((frame + index * 7) / 30 + index) % 5) {
        case 0: a.SetBool("Move", true); break;
        case 1: a.SetTrigger("Attack"); break;
        case 2: a.SetBool("Move", false); break;
        case 3: a.SetInteger("IdleNum", index % 2); break;
        default: a.SetTrigger("Grap"); a.ResetTrigger("Grap"); break;
    }
}

struct Scene {
    testing_support::TestWorld tw;
    std::unique_ptr<AnimatorController> controller;
    std::vector<Animator*> animators;
    int frame = 0;

    Scene() {
        tw.world().NewScene("bench");
        std::string error;
        controller.reset(AnimatorController::LoadFile(std::string(TETHERLINE_ASSETS) + "/animators/Enemy.json", error));
        if (!controller) throw std::runtime_error(error);
        for (int i = 0; i < kFigures; ++i) {
            auto* a = MakeFigure(*controller, i)->AddComponent<Animator>();
            a->runtimeAnimatorController(controller.get());
            animators.push_back(a);
        }
        for (int i = 0; i < 120; ++i) Frame();  // every state visited once: buffers warm
    }
    void Drive() {
        for (int i = 0; i < kFigures; ++i) DriveFigure(*animators[i], frame, i);
        ++frame;
    }
    void Frame() {
        Drive();
        tw.world().Frame(1.0 / 60.0);
    }
};

void BM_AnimatePhase8Figures(benchmark::State& state) {
    Scene scene;
    AnimationSystem& system = scene.tw.world().System<AnimationSystem>();
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        scene.Drive();
        long before = bench_alloc::count.load();
        system.Animate(1.0f / 60.0f);
        allocations += bench_alloc::count.load() - before;
        ++frames;
    }
    if (allocations > 0) {
        state.SkipWithError((std::to_string(allocations) + " heap allocations in the measured frames").c_str());
        return;
    }
    state.SetLabel("target: 0 allocations");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["figures"] = kFigures;
}
BENCHMARK(BM_AnimatePhase8Figures)->Unit(benchmark::kMicrosecond);

// The same inside whole frames: what the animation adds to the frame loop.
void BM_Frame8AnimatedFigures(benchmark::State& state) {
    Scene scene;
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        scene.Drive();
        long before = bench_alloc::count.load();
        scene.tw.world().Frame(1.0 / 60.0);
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
BENCHMARK(BM_Frame8AnimatedFigures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
