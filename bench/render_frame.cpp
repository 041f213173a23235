// The renderer's CPU side: building one frame into draw lists, with the heap allocations of a
// steady-state frame (target: none).
//   - 300 meshes, 10 lines, 5 particle systems and 20 text items (the renderer's own scene);
//   - a full level (Level6: its city, the street's traffic, the player, the enemies and the
//     interface) with the same 300 meshes on top; its static scenery goes through one batch,
//     argument 0 is the same frame with the batch switched off.
// The same frames drawn offscreen through Mesa, when GL is there, count the GL draw calls and the
// state changes between them.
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
#include "engine/render/StaticBatch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr double kTargetMicroseconds = 20;  // CPU per frame, 300 meshes and a full level

void AddMeshes(int count) {
    const char* materials[] = {"Materials/Sand", "Materials/Teal", "Materials/Salmon", "Materials/Lilac", "Materials/Glass"};
    const PrimitiveType shapes[] = {PrimitiveType::Box, PrimitiveType::Cylinder, PrimitiveType::Sphere};
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Building");
        go->transform()->position({float(i % 20) * 3 - 30, 0, float(i / 20) * 4});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh(Mesh::Primitive(shapes[i % 3]));
        r->sharedMaterial(Assets::Load<Material>(materials[i % 5]));
    }
}

void BuildScene() {
    Input::SetScreenSize(540, 960);
    GameObject* cam = GameObject::Create("Camera");
    cam->tag("MainCamera");
    cam->transform()->position({0, 8, -30});
    cam->AddComponent<Camera>();
    GameObject::Create("Sun")->AddComponent<Light>();
    AddMeshes(300);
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

/// Level6 as the game loads it, its first frames played (the batch merged, the cars out), with
/// 300 meshes more.
bool BuildLevel(testing_support::TestWorld& tw) {
    Input::SetScreenSize(540, 960);
    if (!tw.Load("Level6")) return false;
    AddMeshes(300);
    tw.Step(3);
    return true;
}

size_t MeshDraws(const FrameList& frame) {
    size_t n = 0;
    for (size_t i = 0; i < frame.passCount; ++i) n += frame.passes[i].opaque.size() + frame.passes[i].blended.size();
    return n;
}

int BatchedRenderers() {
    int n = 0;
    for (StaticBatch* b : FindObjectsOfType<StaticBatch>()) n += b->rendererCount();
    return n;
}

void SetBatches(bool on) {
    for (StaticBatch* b : FindObjectsOfType<StaticBatch>(true)) b->enabled(on);
}

/// Builds frames while the benchmark runs and reports the allocations seen in them.
void MeasureBuild(benchmark::State& state, FrameList& frame) {
    RenderSystem& rs = World::Current().System<RenderSystem>();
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
    state.counters["mesh_draws"] = double(MeshDraws(frame));
    state.counters["ui_quads"] = double(frame.overlay.vertices.size() / 6);
}

void BM_BuildFrame300Meshes10Lines5Particles20Texts(benchmark::State& state) {
    testing_support::TestWorld tw;
    BuildScene();
    tw.Step();
    FrameList frame;
    MeasureBuild(state, frame);
}
BENCHMARK(BM_BuildFrame300Meshes10Lines5Particles20Texts)->Unit(benchmark::kMicrosecond);

void BM_BuildFrameLevel6Plus300Meshes(benchmark::State& state) {
    testing_support::TestWorld tw;
    if (!BuildLevel(tw)) {
        state.SkipWithError("Level6 does not load");
        return;
    }
    // Argument 0 switches the batch off: the same frame as every renderer's own draw.
    const bool batched = state.range(0) != 0;
    SetBatches(batched);
    FrameList frame;
    MeasureBuild(state, frame);
    state.counters["batched_renderers"] = double(BatchedRenderers());
    if (batched) state.SetLabel("target <= " + std::to_string(int(kTargetMicroseconds)) + " us, 0 allocs");
}
BENCHMARK(BM_BuildFrameLevel6Plus300Meshes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

/// Draws frames offscreen through Mesa and reports what the last one asked of GL.
void MeasureDraw(benchmark::State& state) {
    RenderSystem& rs = World::Current().System<RenderSystem>();
    std::vector<uint8_t> one(4);
    int w, h;
    for (int i = 0; i < 3; ++i) rs.DrawNow();  // uploads and stream buffers warm
    int growths = 0;
    for (auto _ : state) {
        rs.DrawNow();
        growths += Gpu::lastFrameStats().bufferGrowths;
        Gpu::ReadFrame(w, h, one);  // waits for the frame to finish
    }
    const Gpu::Stats& s = Gpu::lastFrameStats();
    state.counters["gl_draw_calls"] = s.drawCalls;
    state.counters["mesh_binds"] = s.meshBinds;
    state.counters["material_changes"] = s.materialChanges;
    state.counters["texture_binds"] = s.textureBinds;
    state.counters["buffer_growths_warm"] = growths;
}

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
    MeasureDraw(state);
}
BENCHMARK(BM_DrawFrameOffscreenMesa)->Unit(benchmark::kMillisecond);

void BM_DrawLevel6Plus300MeshesOffscreenMesa(benchmark::State& state) {
    std::string error;
    std::unique_ptr<Display> display = Display::OpenOffscreen(540, 960, error);
    if (!display) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    testing_support::TestWorld tw;
    if (!BuildLevel(tw)) {
        state.SkipWithError("Level6 does not load");
        return;
    }
    SetBatches(false);
    World::Current().System<RenderSystem>().DrawNow();
    const int unbatched = Gpu::lastFrameStats().drawCalls;
    SetBatches(true);
    MeasureDraw(state);
    state.counters["gl_draw_calls_unbatched"] = unbatched;
}
BENCHMARK(BM_DrawLevel6Plus300MeshesOffscreenMesa)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
