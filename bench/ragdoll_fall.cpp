// A figure's body falling as a ragdoll: the cost of a whole frame (one physics step of 0.02 s, the
// game logic of the ragdoll's bones and controller) and its heap allocations per frame (target:
// none; a run that sees one fails), against bench::BareCopy (bench/BareWorld.h), a bare Bullet
// world made from ours, stepping the same bodies; both must end bit-identical. The body is flung
// up again every 50 frames so it keeps tumbling instead of coming to rest.
//   ours_us, bare_us, ratio   microseconds per frame of ours / per step of bare Bullet
//   frames_making_objects     frames whose allocations are not counted (they made objects)
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "bench/BareComparison.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr double kStep = 0.02;
constexpr int kBodyLayer = 12;  // the standing body's layer; it does not meet the bones'
constexpr int kBoneLayer = 6;
constexpr int kFlingEvery = 50;

struct FallingFigure {
    testing_support::TestWorld tw;
    game::RagdollController* controller = nullptr;
    int frame = 0;

    FallingFigure() {
        tw.world().NewScene("bench");
        tw.world().System<PhysicsWorld>().IgnoreLayerCollision(kBodyLayer, kBoneLayer, true);
        Time::timeScale(1.0f);
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->position({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size({40, 1, 40});
        std::string error;
        auto* prefab =
            dynamic_cast<GameObject*>(Assets::Load("prefabs/Figure", std::type_index(typeid(GameObject)), error));
        if (!prefab) throw std::runtime_error(error);
        GameObject* figure = Instantiate(prefab, Vector3(0, 0, 0), kIdentity);
        figure->layer(kBodyLayer);
        figure->GetComponent<CapsuleCollider>()->enabled(false);
        for (Rigidbody* rb : figure->GetComponentsInChildren<Rigidbody>())
            rb->gameObject()->AddComponent<game::RagdolledBone>();
        Transform* hips = figure->transform()->Find("Armature/Hips");
        controller = figure->AddComponent<game::RagdollController>();
        controller->_boneToUp = hips->GetComponent<Rigidbody>();
        controller->_boneForPush = figure->transform()->Find("Armature/Hips/Spine/Chest")->GetComponent<Rigidbody>();
        controller->_hips = hips->GetComponent<Rigidbody>();
        controller->_armature = figure->transform()->Find("Armature");
        controller->_characterController = figure->GetComponent<CharacterController>();
        controller->_rootTransform = figure->transform();
        tw.Step(1, kStep);
        controller->ActivateRagdoll();
        for (int i = 0; i < 3 * kFlingEvery; ++i) Frame();  // warm the buffers of every kind of contact
    }
    void Fling() {
        if (frame++ % kFlingEvery == 0) controller->PushRagdoll(Vector3(0, 90, 25));
    }
    void Frame() {
        Fling();
        tw.world().Frame(kStep);
    }
};

constexpr int kFrames = 200;  // measured frames per run: 4 s of game time, four flings

void BM_FrameWithAFallingRagdollFigure(benchmark::State& state) {
    bench::Comparison run;
    size_t bones = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<FallingFigure>();
        auto copy = std::make_unique<bench::BareCopy>(scene->tw.world().System<PhysicsWorld>());
        copy->Reserve(kFrames);
        bones = scene->controller->Bones().size();
        state.ResumeTiming();

        for (int k = 0; k < kFrames; ++k) {
            scene->Fling();
            run.Frame(*copy, [&] { scene->tw.world().Frame(kStep); });
        }
        if (!run.Replay(state, *copy, scene->tw.world().System<PhysicsWorld>(), static_cast<float>(kStep))) return;
        state.PauseTiming();
        copy.reset();
        scene.reset();
        state.ResumeTiming();
    }
    if (!run.Report(state, "target: 0 allocations")) return;
    state.counters["bones"] = static_cast<double>(bones);
}
BENCHMARK(BM_FrameWithAFallingRagdollFigure)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
