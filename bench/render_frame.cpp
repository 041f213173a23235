// The renderer's CPU side: building one frame of 300 meshes, 10 lines, 5 particle systems and
// 20 text items into draw lists, and the heap allocations of a steady-state frame (target: none).
// A second figure draws the same frame offscreen through Mesa, when GL is there.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "engine/app/Display.h"
#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Lighting.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

void BuildScene() {
    Input::SetScreenSize(540, 960);
    GameObject* cam = GameObject::Create("Camera");
    cam->tag("MainCamera");
    cam->transform()->position({0, 8, -30});
    cam->AddComponent<Camera>();
    GameObject::Create("Sun")->AddComponent<Light>();
    const char* materials[] = {"Materials/Sand", "Materials/Teal", "Materials/Salmon", "Materials/Lilac", "Materials/Glass"};
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Cylinder, PrimitiveType::Sphere};
    for (int i = 0; i < 300; ++i) {
        GameObject* go = GameObject::Create("Building");
        go->transform()->position({float(i % 20) * 3 - 30, 0, float(i / 20) * 4});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh(Mesh::Primitive(shapes[i % 3]));
        r->sharedMaterial(Assets::Load<Material>(materials[i % 5]));
    }
    for (int i = 0; i < 10; ++i) {
        auto* line = GameObject::Create("Rope")->AddComponent<LineRenderer>();
        line->positionCount(20);
        for (int p = 0; p < 20; ++p) line->SetPosition(p, {float(p) - 10, 5 + float(i), std::sin(float(p)) * 2});
    }
    for (int i = 0; i < 5; ++i) {
        auto* ps = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
        ps->Stop();
        ps->startLifetime = {100, 100};
        ps->Emit(100);
    }
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 20; ++i) {
        GameObject* go = GameObject::Create("Label");
        go->transform()->SetParent(canvas->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = {900, 80};
        rt->anchoredPosition({0, float(i) * 90 - 900});
        go->AddComponent<Text>()->text("LEVEL " + std::to_string(i + 1) + " COMPLETED!");
    }
}

void BM_BuildFrame300Meshes10Lines5Particles20Texts(benchmark::State& state) {
    testing_support::TestWorld tw;
    BuildScene();
    tw.Step();
    RenderSystem& rs = World::Current().System<RenderSystem>();
    FrameList frame;
    for (int i = 0; i < 5; ++i) rs.BuildFrame(frame, 540, 960);  // warm the lists
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        long before = bench_alloc::count.load();
        rs.BuildFrame(frame, 540, 960);
        allocations += bench_alloc::count.load() - before;
        ++frames;
        benchmark::DoNotOptimize(frame.passes[0].opaque.data());
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(std::max(1L, frames));
    state.counters["draws"] = double(frame.passes[0].opaque.size() + frame.passes[0].blended.size());
    state.counters["ui_quads"] = double(frame.overlay.vertices.size() / 6);
}
BENCHMARK(BM_BuildFrame300Meshes10Lines5Particles20Texts)->Unit(benchmark::kMicrosecond);

void BM_DrawFrameOffscreenMesa(benchmark::State& state) {
    std::string error;
    std::unique_ptr<Display> display = Display::OpenOffscreen(540, 960, error);
    if (!display) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    testing_support::TestWorld tw;
    BuildScene();
    tw.Step(3);
    for (auto _ : state) {
        World::Current().System<RenderSystem>().DrawNow();
        std::vector<uint8_t> one(4);
        int w, h;
        Gpu::ReadFrame(w, h, one);  // waits for the frame to finish
    }
}
BENCHMARK(BM_DrawFrameOffscreenMesa)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
