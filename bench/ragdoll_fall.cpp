// A figure's body falling as a ragdoll: the cost of a whole frame (one physics step of 0.02 s, the
// game logic of the ragdoll's bones and controller) and its heap allocations per frame (target:
// none), against the bare Bullet world stepping the same bodies. The body is flung up again every
// 50 frames so it keeps tumbling instead of coming to rest.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <string>
#include <typeindex>

#include "bench/AllocationCounter.h"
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

void BM_FrameWithAFallingRagdollFigure(benchmark::State& state) {
    FallingFigure scene;
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        scene.Fling();
        long before = bench_alloc::count.load();
        scene.tw.world().Frame(kStep);
        allocations += bench_alloc::count.load() - before;
        ++frames;
    }
    if (allocations > 0) {
        state.SkipWithError((std::to_string(allocations) + " heap allocations in the measured frames").c_str());
        return;
    }
    state.SetLabel("target: 0 allocations");
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["bones"] = static_cast<double>(scene.controller->Bones().size());
}
BENCHMARK(BM_FrameWithAFallingRagdollFigure)->Unit(benchmark::kMicrosecond);

// The floor under the figure above: Bullet alone stepping the same bodies and joints once.
void BM_BareBulletStepOfTheSameBodies(benchmark::State& state) {
    FallingFigure scene;
    btDiscreteDynamicsWorld& bullet = scene.tw.world().System<PhysicsWorld>().bullet();
    for (auto _ : state) {
        scene.Fling();
        bullet.stepSimulation(static_cast<btScalar>(kStep), 0);
    }
}
BENCHMARK(BM_BareBulletStepOfTheSameBodies)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
