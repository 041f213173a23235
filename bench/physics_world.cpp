// The physics adapter against bare Bullet: 8 enemy figures of 11 jointed bones each fall as
// ragdolls onto the ground while 30 small fast bodies (15 solid, 15 trigger pellets, 25 units
// per second) fly into them and 8 props of several colliders each (a box and a ball on the body's
// object, a handle and a trigger on children: one compound body) drop among them, for 10 s of
// game time (500 steps of 0.02 s). Each iteration steps our PhysicsWorld (poses synced both ways,
// contact callbacks dispatched to a counting component on every body and part) and then a bare
// btDiscreteDynamicsWorld holding copies of the same bodies, shapes (its own compounds of the
// same parts), joints, layer filter, drag and solver settings, from the same start. Reported per
// step:
//   adapter_us, bare_us     microseconds per step of each
//   ratio                   adapter / bare (target: 1.2 at most)
//   allocs_per_step         operator new calls per adapter step (target: 0 in steady state)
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
#include "bench/BareBullet.h"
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
constexpr int kSteps = 500;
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

/// The same bodies, shapes and joints in a world of Bullet's own, filtered by the same layers.
/// Bullet's own pair test on groups and masks, and the parts of one body (a compound and its
/// triggers, marked alike in their third user index) never paired, as the adapter does.
struct GroupFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return a->getUserIndex3() <= 0 || a->getUserIndex3() != b->getUserIndex3();
    }
};

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    GroupFilter filter;
    std::vector<std::unique_ptr<btCollisionShape>> compounds;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    struct Drag {
        btRigidBody* body;
        float linear, angular;
    };
    std::vector<Drag> drags;

    /// One step as the adapter takes it: the drag rule, then Bullet's step.
    void Step(float dt) {
        for (const Drag& d : drags) bench::ApplyDrag(*d.body, d.linear, d.angular, dt);
        world.stepSimulation(dt, 0, dt);
    }

    explicit BareScene(PhysicsWorld& from) {
        btDiscreteDynamicsWorld& src = from.bullet();
        world.setGravity(src.getGravity());
        world.getSolverInfo() = src.getSolverInfo();
        world.getPairCache()->setOverlapFilterCallback(&filter);
        std::vector<std::pair<const btRigidBody*, btRigidBody*>> copies;
        for (int i = 0; i < src.getNumCollisionObjects(); ++i) {
            btCollisionObject* o = src.getCollisionObjectArray()[i];
            int layer = o->getUserIndex();
            int group = 1 << layer, mask = 0;
            for (int other = 0; other < 32; ++other)
                if (from.LayersCollide(layer, other)) mask |= 1 << other;
            if (btRigidBody* rb = btRigidBody::upcast(o)) {
                float mass = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
                btVector3 inertia = mass > 0 ? rb->getLocalInertia() : btVector3(0, 0, 0);
                btRigidBody::btRigidBodyConstructionInfo info(
                    mass, nullptr, bench::ShapeLike(rb->getCollisionShape(), compounds), inertia);
                info.m_startWorldTransform = rb->getWorldTransform();
                info.m_linearDamping = rb->getLinearDamping();
                info.m_angularDamping = rb->getAngularDamping();
                info.m_friction = rb->getFriction();
                auto copy = std::make_unique<btRigidBody>(info);
                copy->setCollisionFlags(rb->getCollisionFlags());
                copy->setLinearVelocity(rb->getLinearVelocity());
                copy->setCcdMotionThreshold(rb->getCcdMotionThreshold());
                copy->setCcdSweptSphereRadius(rb->getCcdSweptSphereRadius());
                copy->setSleepingThresholds(rb->getLinearSleepingThreshold(), rb->getAngularSleepingThreshold());
                copy->setUserIndex3(rb->getUserIndex3());
                world.addRigidBody(copy.get(), group, mask);
                copy->setGravity(rb->getGravity());
                copies.emplace_back(rb, copy.get());
                auto* part = static_cast<Collider*>(rb->getUserPointer());
                if (Rigidbody* body = part ? part->attachedRigidbody() : nullptr)
                    drags.push_back({copy.get(), body->drag(), body->angularDrag()});
                objects.push_back(std::move(copy));
            } else {
                auto copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(o->getCollisionShape());
                copy->setWorldTransform(o->getWorldTransform());
                copy->setCollisionFlags(o->getCollisionFlags());
                copy->setFriction(o->getFriction());
                copy->setUserIndex3(o->getUserIndex3());
                world.addCollisionObject(copy.get(), group, mask);
                objects.push_back(std::move(copy));
            }
        }
        auto copyOf = [&](const btRigidBody& rb) -> btRigidBody& {
            for (auto& [a, b] : copies)
                if (a == &rb) return *b;
            throw std::runtime_error("joint body not copied");
        };
        for (int i = 0; i < src.getNumConstraints(); ++i) {
            auto* c = static_cast<btGeneric6DofSpring2Constraint*>(src.getConstraint(i));
            auto copy = bench::JointLike(*c, copyOf(c->getRigidBodyA()), copyOf(c->getRigidBodyB()));
            world.addConstraint(copy.get(), true);
            joints.push_back(std::move(copy));
        }
    }
    ~BareScene() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PhysicsWorld(benchmark::State& state) {
    double adapter = 0, bare = 0;
    long allocs = 0, steadySteps = 0;
    double compounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<AdapterScene>();
        auto copy = std::make_unique<BareScene>(*scene->physics);
        compounds = static_cast<double>(copy->compounds.size());
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) {
            // The first second fills Bullet's and our buffers; count allocations after it.
            long before = bench_alloc::count.load();
            scene->physics->PhysicsStep(kStep);
            if (i >= 50) {
                allocs += bench_alloc::count.load() - before;
                ++steadySteps;
            }
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) copy->Step(kStep);
        auto t2 = std::chrono::steady_clock::now();
        adapter += Seconds(t1 - t0);
        bare += Seconds(t2 - t1);

        state.PauseTiming();
        copy.reset();
        scene.reset();
        state.ResumeTiming();
    }
    double runs = static_cast<double>(state.iterations()) * kSteps;
    state.counters["adapter_us"] = adapter / runs * 1e6;
    state.counters["bare_us"] = bare / runs * 1e6;
    state.counters["ratio"] = bare > 0 ? adapter / bare : 0;
    state.counters["compound_bodies"] = compounds;
    state.counters["allocs_per_step"] = steadySteps ? static_cast<double>(allocs) / steadySteps : 0;
}
BENCHMARK(BM_PhysicsWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
