// The physics adapter against bare Bullet: 8 enemy figures of 11 jointed bones each fall as
// ragdolls onto the ground while 30 small fast bodies (15 solid, 15 trigger pellets, 25 units
// per second) fly into them and 8 props of several colliders each (a box and a ball on the body's
// object, a handle and a trigger on children: one compound body) drop among them, for 10 s of
// game time (500 steps of 0.02 s, the first 50 to fill the buffers). The measured steps of our
// PhysicsWorld (poses synced both ways, contact callbacks dispatched to a counting component on
// every body and part) are followed by bench::BareCopy (bench/BareWorld.h) stepping copies of the
// same bodies, shapes, joints, pair filter answers, drag, solver and world settings from the same
// state; both must end bit-identical, or the run fails. Reported per step:
//   adapter_us, bare_us     microseconds per step of each
//   ratio                   adapter / bare (target: 1.05 at most)
//   allocs_per_step         operator new calls per measured step (target: 0; a run that sees one fails)
//   compound_bodies         bodies of several colliders in each world
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BareWorld.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kWarmSteps = 50;
constexpr int kSteps = 450;
constexpr int kFigures = 8;
constexpr int kFastBodies = 30;
constexpr int kProps = 8;
constexpr int kBoneLayer = 6;
constexpr int kProjectileLayer = 10;

/// Hears every contact, as the game's bones and projectiles do.
class ContactCounter : public Component {
public:
    long calls = 0;
    void OnTriggerEnter(Collider*) override { ++calls; }
    void OnTriggerStay(Collider*) override { ++calls; }
    void OnTriggerExit(Collider*) override { ++calls; }
    void OnCollisionEnter(const Collision& c) override { calls += static_cast<long>(c.contacts.size()); }
    void OnCollisionStay(const Collision& c) override { calls += static_cast<long>(c.contacts.size()); }
    void OnCollisionExit(const Collision&) override { ++calls; }
};

struct AdapterScene {
    testing_support::TestWorld tw;
    PhysicsWorld* physics = nullptr;

    AdapterScene() {
        tw.world().NewScene("bench");
        physics = &tw.world().System<PhysicsWorld>();
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->position({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size({60, 1, 60});
        std::string error;
        auto* prefab =
            dynamic_cast<GameObject*>(Assets::Load("prefabs/Figure", std::type_index(typeid(GameObject)), error));
        if (!prefab) throw std::runtime_error(error);
        for (int i = 0; i < kFigures; ++i) {
            Vector3 at(static_cast<float>(i % 4) * 1.5f - 2.25f, 0.6f + 0.3f * static_cast<float>(i % 3),
                       static_cast<float>(i / 4) * 1.5f);
            GameObject* figure = Instantiate(prefab, at, Euler(0, 40.0f * static_cast<float>(i), 0));
            figure->GetComponent<CharacterController>()->enabled(false);
            figure->GetComponent<CapsuleCollider>()->enabled(false);
            // What the ragdoll controller does when a figure is struck.
            for (Rigidbody* rb : figure->GetComponentsInChildren<Rigidbody>()) {
                rb->GetComponent<Collider>()->isTrigger(false);
                rb->isKinematic(false);
                rb->useGravity(true);
                rb->gameObject()->AddComponent<ContactCounter>();
            }
        }
        for (int i = 0; i < kFastBodies; ++i) {
            GameObject* shot = GameObject::Create("Shot" + std::to_string(i));
            shot->layer(kProjectileLayer);
            float a = static_cast<float>(i) * 0.21f;
            shot->transform()->position({std::sin(a) * 6, 0.4f + 0.05f * static_cast<float>(i % 10), std::cos(a) * 6});
            auto* sphere = shot->AddComponent<SphereCollider>();
            sphere->radius(0.03f);
            sphere->isTrigger(i % 2 == 1);
            auto* rb = shot->AddComponent<Rigidbody>();
            rb->mass(0.05f);
            rb->useGravity(i % 2 == 0);
            rb->velocity(Vector3(-std::sin(a), 0, -std::cos(a)) * 25.0f);
            shot->AddComponent<ContactCounter>();
        }
        for (int i = 0; i < kProps; ++i) {
            GameObject* prop = GameObject::Create("Prop" + std::to_string(i));
            float a = static_cast<float>(i) * 0.8f;
            prop->transform()->position(
                {std::sin(a) * 3.5f, 1.0f + 0.4f * static_cast<float>(i % 4), std::cos(a) * 3.5f});
            prop->transform()->rotation(Euler(0, 45.0f * static_cast<float>(i), 20.0f * static_cast<float>(i % 3)));
            prop->AddComponent<BoxCollider>()->size({0.4f, 0.4f, 0.4f});
            auto* ball = prop->AddComponent<SphereCollider>();
            ball->radius(0.2f);
            ball->center({0.35f, 0, 0});
            GameObject* handle = GameObject::Create("Handle");
            handle->transform()->SetParent(prop->transform(), false);
            handle->transform()->localPosition({-0.45f, 0, 0});
            auto* capsule = handle->AddComponent<CapsuleCollider>();
            capsule->radius(0.08f);
            capsule->height(0.5f);
            capsule->direction(0);
            handle->AddComponent<ContactCounter>();
            GameObject* sense = GameObject::Create("Sense");
            sense->transform()->SetParent(prop->transform(), false);
            auto* zone = sense->AddComponent<SphereCollider>();
            zone->radius(0.6f);
            zone->isTrigger(true);
            sense->AddComponent<ContactCounter>();
            auto* rb = prop->AddComponent<Rigidbody>();
            rb->mass(2);
            rb->drag(0.5f);
            rb->angularDrag(0.5f);
            prop->AddComponent<ContactCounter>();
        }
        physics->Flush();
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PhysicsWorld(benchmark::State& state) {
    double adapter = 0, bare = 0;
    long allocs = 0;
    double compounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<AdapterScene>();
        // The first second fills Bullet's and our buffers; the measured steps come after it.
        for (int i = 0; i < kWarmSteps; ++i) scene->physics->PhysicsStep(kStep);
        auto copy = std::make_unique<bench::BareCopy>(*scene->physics);
        compounds = static_cast<double>(copy->compounds.size());
        copy->Reserve(kSteps);
        state.ResumeTiming();

        double adapterRun = 0;
        for (int i = 0; i < kSteps; ++i) {
            copy->RecordBefore();
            const long before = bench_alloc::count.load();
            auto t0 = std::chrono::steady_clock::now();
            scene->physics->PhysicsStep(kStep);
            auto t1 = std::chrono::steady_clock::now();
            allocs += bench_alloc::count.load() - before;
            adapterRun += Seconds(t1 - t0);
            copy->RecordAfter();
        }
        std::string error;
        const double bareRun = copy->Replay(*scene->physics, kStep, error);
        if (bareRun < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        adapter += adapterRun;
        bare += bareRun;

        state.PauseTiming();
        copy.reset();
        scene.reset();
        state.ResumeTiming();
    }
    if (allocs > 0) {
        state.SkipWithError((std::to_string(allocs) + " heap allocations in the measured steps").c_str());
        return;
    }
    double runs = static_cast<double>(state.iterations()) * kSteps;
    state.SetLabel("target: ratio <= 1.05, 0 allocations");
    state.counters["adapter_us"] = adapter / runs * 1e6;
    state.counters["bare_us"] = bare / runs * 1e6;
    state.counters["ratio"] = bare > 0 ? adapter / bare : 0;
    state.counters["compound_bodies"] = compounds;
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / runs;
}
BENCHMARK(BM_PhysicsWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
