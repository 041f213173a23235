// One frame of a full fight against bare Bullet stepping the same bodies. The scene is the first
// fight level's city (its roofs, streets and towers) with the real player and 8 real enemies:
// two walking at the player, one caught by the hook and held in the hand, two thrown off the roof
// as ragdolls, three struck down lying as ragdolls, and the hook with its rope out again on a shot
// into the void. Each frame is the whole game frame (game logic, animators, the physics adapter,
// contact callbacks) with exactly one physics step of 0.02 s.
//
// The bare side is a btDiscreteDynamicsWorld of its own holding copies of the same bodies, shapes
// (its own compounds of the same parts), joints, pair filter, solver and world settings, built in
// the same order from the same broadphase counters, at the moment our world's Bullet caches are
// made fresh by taking every object out and putting it back in the same order. What our game
// logic does to the bodies between steps (kinematic bones posed by the animators, colliders carried
// by walking figures, pushes from hits) is recorded from our run and handed to the bare world
// before each of its steps, as our adapter hands it to Bullet; the bare world then does Bullet's
// work alone. Both worlds must step bit-identically: after the last frame every body's transform
// and velocity is compared bit for bit, and the benchmark fails if any differs.
//   ours_us, bare_us       microseconds per frame of the game / per step of bare Bullet
//   ratio                  ours / bare (target: 1.15 at most)
// logic:0 measures our physics step alone on the same fight in place of the whole frame: what
// of the difference is the physics adapter's, and what the game logic's and the animators'.
//   allocs_per_frame       operator new calls per game frame (target: 0)
//   bodies, joints         rigid bodies and joints in each world
//   bench_fight_frame --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/BareBullet.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Enemy.h"
#include "game/frame/EffectsManager.h"
#include "game/frame/FlySettings.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/grapple/Hook.h"
#include "game/player/PlayerFightController.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

constexpr float kStep = 0.02f;
constexpr int kFrames = 100;  // the measured frames: 2 s of game time
constexpr int kEnemies = 8;

// Where the enemies stand, from the player at the start of the first roof (x, z); all face it.
constexpr float kPlaces[kEnemies][2] = {{-2, 30}, {3, 34},            // walking
                                        {0, 8},                       // caught and held
                                        {-3, 12}, {3, 12},            // thrown off the roof, left and right
                                        {-4, 4},  {4, 5},  {1, 15}};  // struck down

/// The first fight level with its own enemies and its route after the first walk taken out, and
/// the 8 enemies of this fight put in. Its dead keep striking and its thrown ones keep living for
/// the whole fight, so that no body changes layer or loses a collider while it is measured.
std::string FightScene() {
    std::ifstream in(Assets::FileFor("scenes/Level4.json"));
    Json scene = Json::parse(in);
    Json objects = Json::array();
    for (Json& o : scene["objects"]) {
        if (o.value("prefab", "") == "prefabs/Enemy") continue;
        if (o.value("name", "") == "Way") o["children"] = Json::array({o["children"][0]});
        objects.push_back(o);
    }
    for (int i = 0; i < kEnemies; ++i)
        objects.push_back(
            {{"prefab", "prefabs/Enemy"},
             {"name", "E" + std::to_string(i)},
             {"transform", {{"position", {kPlaces[i][0], 10, kPlaces[i][1]}}, {"rotation", {0, 180, 0}}}},
             {"overrides",
              {{".", {{"components", {{"Enemy", {{"_timeToDestroyHit", 1000}, {"_dieAfterThrowDelay", 1000}}}}}}}}}});
    scene["objects"] = objects;
    return scene.dump();
}

game::RagdolledBone* Chest(game::Enemy* enemy) {
    for (game::RagdolledBone* bone : enemy->GetComponentsInChildren<game::RagdolledBone>())
        if (bone->gameObject()->name() == "Chest") return bone;
    return nullptr;
}

/// Our pair filter's answers, asked once per pair of objects when the copy is made (the fight
/// changes no layer, role or owner while it is measured); the copies carry their index.
struct TableFilter : btOverlapFilterCallback {
    std::vector<char> wanted;
    int n = 0;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        return wanted[static_cast<size_t>(a * n + b)] != 0;
    }
};

/// How an object of our world is driven between steps.
enum class Role { Dynamic, Kinematic, CarriedTrigger, Static };

Role RoleOf(const btCollisionObject* o) {
    if (const btRigidBody* rb = btRigidBody::upcast(o))
        if (rb->getInvMass() > 0 && !rb->isKinematicObject()) return Role::Dynamic;
    if (btRigidBody::upcast(o)) return Role::Kinematic;
    // A compound body's triggers are objects of their own that it carries, placed every step.
    const int carried = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if ((o->getCollisionFlags() & carried) == carried && o->getActivationState() == DISABLE_DEACTIVATION)
        return Role::CarriedTrigger;
    return Role::Static;  // colliders without a body, controllers among them: placed when they move
}

/// What the game sets on a dynamic body between steps, as it stands when a step begins.
struct BodyInput {
    btVector3 linear, angular, force, torque;
    int activation;
    btScalar deactivation;
};

/// Our world with its Bullet caches made fresh (every object and joint out, then back in the same
/// order), and the bare copy of it made beside it from the same state.
struct Worlds {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld bare{&dispatcher, &broadphase, &solver, &config};
    TableFilter filter;
    std::vector<std::unique_ptr<btCollisionShape>> compounds;
    std::vector<std::unique_ptr<btCollisionObject>> copies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<btCollisionObject*> ours;  // ours[i] is copied by copies[i]
    std::vector<Role> roles;
    std::vector<float> drag, angularDrag;
    std::vector<int> placedWhenMoved;  // static indices in the order our adapter places them

    explicit Worlds(PhysicsWorld& physics) {
        btDiscreteDynamicsWorld& src = physics.bullet();
        const int n = src.getNumCollisionObjects();
        struct Entry {
            int group, mask, activation;
            btScalar deactivation;
            btVector3 gravity;
        };
        std::vector<Entry> entries(static_cast<size_t>(n));
        struct Joint {
            btTypedConstraint* c;
            bool noCollision;
        };
        std::vector<Joint> links;
        for (int i = 0; i < src.getNumConstraints(); ++i) {
            btTypedConstraint* c = src.getConstraint(i);
            bool noCollision = false;
            for (int k = 0; k < c->getRigidBodyA().getNumConstraintRefs(); ++k)
                noCollision |= c->getRigidBodyA().getConstraintRef(k) == c;
            links.push_back({c, noCollision});
        }
        filter.n = n;
        filter.wanted.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
        btOverlapFilterCallback* ourFilter = src.getPairCache()->getOverlapFilterCallback();
        for (int i = 0; i < n; ++i) {
            btCollisionObject* o = src.getCollisionObjectArray()[i];
            ours.push_back(o);
            btBroadphaseProxy* p = o->getBroadphaseHandle();
            btRigidBody* rb = btRigidBody::upcast(o);
            entries[static_cast<size_t>(i)] = {p->m_collisionFilterGroup, p->m_collisionFilterMask,
                                               o->getActivationState(), o->getDeactivationTime(),
                                               rb ? rb->getGravity() : btVector3(0, 0, 0)};
            for (int j = 0; j < n; ++j) {
                btBroadphaseProxy* q = src.getCollisionObjectArray()[j]->getBroadphaseHandle();
                filter.wanted[static_cast<size_t>(i * n + j)] = i != j && ourFilter->needBroadphaseCollision(p, q);
            }
        }

        // Ours taken apart, last first, so that nothing is reordered on the way out.
        for (int i = static_cast<int>(links.size()) - 1; i >= 0; --i)
            src.removeConstraint(links[static_cast<size_t>(i)].c);
        for (int i = n - 1; i >= 0; --i) {
            if (btRigidBody* rb = btRigidBody::upcast(ours[static_cast<size_t>(i)]))
                src.removeRigidBody(rb);
            else
                src.removeCollisionObject(ours[static_cast<size_t>(i)]);
        }

        // The bare world: the same settings, and the same broadphase counters that our emptied
        // broadphase goes on with (they steer its tree and its pair order).
        bare.setGravity(src.getGravity());
        bare.getSolverInfo() = src.getSolverInfo();
        bare.setForceUpdateAllAabbs(src.getForceUpdateAllAabbs());
        dispatcher.setDispatcherFlags(static_cast<btCollisionDispatcher*>(src.getDispatcher())->getDispatcherFlags());
        bare.getPairCache()->setOverlapFilterCallback(&filter);
        auto& from = *static_cast<btDbvtBroadphase*>(src.getBroadphase());
        broadphase.m_prediction = from.m_prediction;
        broadphase.m_stageCurrent = from.m_stageCurrent;
        broadphase.m_fupdates = from.m_fupdates;
        broadphase.m_dupdates = from.m_dupdates;
        broadphase.m_cupdates = from.m_cupdates;
        broadphase.m_newpairs = from.m_newpairs;
        broadphase.m_fixedleft = from.m_fixedleft;
        broadphase.m_updates_call = from.m_updates_call;
        broadphase.m_updates_done = from.m_updates_done;
        broadphase.m_updates_ratio = from.m_updates_ratio;
        broadphase.m_pid = from.m_pid;
        broadphase.m_cid = from.m_cid;
        broadphase.m_gid = from.m_gid;
        broadphase.m_deferedcollide = from.m_deferedcollide;
        broadphase.m_needcleanup = from.m_needcleanup;
        for (int s = 0; s < 2; ++s) {
            broadphase.m_sets[s].m_opath = from.m_sets[s].m_opath;
            broadphase.m_sets[s].m_lkhd = from.m_sets[s].m_lkhd;
        }

        for (int i = 0; i < n; ++i) {
            btCollisionObject* o = ours[static_cast<size_t>(i)];
            std::unique_ptr<btCollisionObject> copy;
            if (btRigidBody* rb = btRigidBody::upcast(o)) {
                float mass = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
                btRigidBody::btRigidBodyConstructionInfo info(
                    mass, nullptr, bench::ShapeLike(rb->getCollisionShape(), compounds), rb->getLocalInertia());
                info.m_startWorldTransform = rb->getWorldTransform();
                info.m_linearDamping = rb->getLinearDamping();
                info.m_angularDamping = rb->getAngularDamping();
                info.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
                info.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
                auto body = std::make_unique<btRigidBody>(info);
                body->setMassProps(mass, rb->getLocalInertia());
                body->setFlags(rb->getFlags());
                body->setLinearFactor(rb->getLinearFactor());
                body->setAngularFactor(rb->getAngularFactor());
                body->setLinearVelocity(rb->getLinearVelocity());
                body->setAngularVelocity(rb->getAngularVelocity());
                body->setInterpolationLinearVelocity(rb->getInterpolationLinearVelocity());
                body->setInterpolationAngularVelocity(rb->getInterpolationAngularVelocity());
                body->applyCentralForce(rb->getTotalForce());
                body->applyTorque(rb->getTotalTorque());
                copy = std::move(body);
            } else {
                copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(o->getCollisionShape());
                copy->setWorldTransform(o->getWorldTransform());
            }
            copy->setInterpolationWorldTransform(o->getInterpolationWorldTransform());
            copy->setCollisionFlags(o->getCollisionFlags());
            copy->setFriction(o->getFriction());
            copy->setRollingFriction(o->getRollingFriction());
            copy->setSpinningFriction(o->getSpinningFriction());
            copy->setRestitution(o->getRestitution());
            copy->setAnisotropicFriction(o->getAnisotropicFriction());
            copy->setContactProcessingThreshold(o->getContactProcessingThreshold());
            copy->setCcdMotionThreshold(o->getCcdMotionThreshold());
            copy->setCcdSweptSphereRadius(o->getCcdSweptSphereRadius());
            copy->setHitFraction(o->getHitFraction());
            copy->setUserIndex(i);
            copies.push_back(std::move(copy));
            roles.push_back(RoleOf(o));
            float linear = 0, angular = 0;
            if (auto* part = static_cast<Collider*>(o->getUserPointer()))
                if (Rigidbody* body = part->attachedRigidbody(); body && btRigidBody::upcast(o)) {
                    linear = body->drag();
                    angular = body->angularDrag();
                }
            drag.push_back(linear);
            angularDrag.push_back(angular);
        }

        // Both put back together in the same order, each object's state restored after it is in.
        auto put = [&](btDiscreteDynamicsWorld& world, btCollisionObject* o, const Entry& e) {
            if (btRigidBody* rb = btRigidBody::upcast(o)) {
                world.addRigidBody(rb, e.group, e.mask);
                rb->setGravity(e.gravity);
            } else {
                world.addCollisionObject(o, e.group, e.mask);
            }
            o->forceActivationState(e.activation);
            o->setDeactivationTime(e.deactivation);
        };
        for (int i = 0; i < n; ++i) put(src, ours[static_cast<size_t>(i)], entries[static_cast<size_t>(i)]);
        for (const Joint& j : links) src.addConstraint(j.c, j.noCollision);
        for (int i = 0; i < n; ++i) put(bare, copies[static_cast<size_t>(i)].get(), entries[static_cast<size_t>(i)]);

        auto copyOf = [&](const btRigidBody& rb) -> btRigidBody& {
            for (size_t i = 0; i < ours.size(); ++i)
                if (ours[i] == &rb) return *btRigidBody::upcast(copies[i].get());
            throw std::runtime_error("a joint's body is not in the world");
        };
        for (const Joint& j : links) {
            auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.c);
            auto copy = bench::JointLike(*c, copyOf(c->getRigidBodyA()), copyOf(c->getRigidBodyB()));
            bare.addConstraint(copy.get(), j.noCollision);
            joints.push_back(std::move(copy));
        }

        // Our adapter places the colliders that move without a body in the order it holds them,
        // which is the order they were made in.
        for (int i = 0; i < n; ++i)
            if (roles[static_cast<size_t>(i)] == Role::Static) placedWhenMoved.push_back(i);
        std::sort(placedWhenMoved.begin(), placedWhenMoved.end(), [&](int a, int b) {
            auto id = [&](int k) {
                auto* c = static_cast<Collider*>(ours[static_cast<size_t>(k)]->getUserPointer());
                return c ? c->instanceId() : 0;
            };
            return id(a) < id(b);
        });
    }

    ~Worlds() {
        for (auto& j : joints) bare.removeConstraint(j.get());
        for (auto& o : copies) {
            if (btRigidBody* rb = btRigidBody::upcast(o.get()))
                bare.removeRigidBody(rb);
            else
                bare.removeCollisionObject(o.get());
        }
    }

    /// Our world still holds the same objects in the same order with the same roles.
    bool Unchanged(PhysicsWorld& physics) const {
        btDiscreteDynamicsWorld& src = physics.bullet();
        if (src.getNumCollisionObjects() != static_cast<int>(ours.size()) ||
            src.getNumConstraints() != static_cast<int>(joints.size()))
            return false;
        for (size_t i = 0; i < ours.size(); ++i)
            if (src.getCollisionObjectArray()[static_cast<int>(i)] != ours[i] || RoleOf(ours[i]) != roles[i])
                return false;
        return true;
    }

    void RecordInputs(BodyInput* out) const {
        for (size_t i = 0; i < ours.size(); ++i) {
            if (roles[i] != Role::Dynamic) continue;
            const btRigidBody* rb = btRigidBody::upcast(ours[i]);
            out[i] = {rb->getLinearVelocity(), rb->getAngularVelocity(), rb->getTotalForce(),
                      rb->getTotalTorque(),    rb->getActivationState(), rb->getDeactivationTime()};
        }
    }
    void RecordPoses(btTransform* out) const {
        for (size_t i = 0; i < ours.size(); ++i)
            if (roles[i] != Role::Dynamic) out[i] = ours[i]->getWorldTransform();
    }

    /// One step as our adapter takes it: what the game set, the drag rule, then Bullet's step.
    void Step(const BodyInput* in, const btTransform* poses) {
        for (int i : placedWhenMoved) {
            btCollisionObject* o = copies[static_cast<size_t>(i)].get();
            if (o->getWorldTransform() == poses[i]) continue;
            o->setWorldTransform(poses[i]);
            bare.updateSingleAabb(o);
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            btCollisionObject* o = copies[i].get();
            switch (roles[i]) {
                case Role::Kinematic:
                    o->setWorldTransform(poses[i]);
                    break;
                case Role::CarriedTrigger:
                    o->setWorldTransform(poses[i]);
                    bare.updateSingleAabb(o);
                    break;
                case Role::Dynamic: {
                    auto* rb = btRigidBody::upcast(o);
                    const BodyInput& b = in[i];
                    rb->setLinearVelocity(b.linear);
                    rb->setAngularVelocity(b.angular);
                    rb->clearForces();
                    rb->applyCentralForce(b.force);
                    rb->applyTorque(b.torque);
                    rb->forceActivationState(b.activation);
                    rb->setDeactivationTime(b.deactivation);
                    break;
                }
                case Role::Static:
                    break;
            }
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            if (roles[i] != Role::Dynamic) continue;
            bench::ApplyDrag(*btRigidBody::upcast(copies[i].get()), drag[i], angularDrag[i], kStep);
        }
        bare.stepSimulation(kStep, 0, kStep);
    }

    /// Bodies whose transform or velocity differs in any bit between the two worlds.
    int Differences() const {
        int differ = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const btRigidBody* a = btRigidBody::upcast(ours[i]);
            const btRigidBody* b = btRigidBody::upcast(copies[i].get());
            if (!a) continue;
            const btTransform& ta = a->getWorldTransform();
            const btTransform& tb = b->getWorldTransform();
            bool same = std::memcmp(&ta, &tb, sizeof(btTransform)) == 0;
            same = same && std::memcmp(&a->getLinearVelocity(), &b->getLinearVelocity(), sizeof(btVector3)) == 0;
            same = same && std::memcmp(&a->getAngularVelocity(), &b->getAngularVelocity(), sizeof(btVector3)) == 0;
            differ += same ? 0 : 1;
        }
        return differ;
    }

    int Bodies() const {
        int count = 0;
        for (const auto& o : copies) count += btRigidBody::upcast(o.get()) ? 1 : 0;
        return count;
    }
};

/// The fight set up as the game plays it, up to the first measured frame.
struct Fight {
    testing_support::TestWorld tw;
    PhysicsWorld* physics = nullptr;
    std::vector<game::Enemy*> enemies;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) tw.world().Frame(kStep);
    }

    Fight() {
        game::FlySettings::ResetToDefaults();
        if (!tw.LoadJson(FightScene(), "fight.json")) throw std::runtime_error("the fight scene did not load");
        physics = &tw.world().System<PhysicsWorld>();
        for (int i = 0; i < kEnemies; ++i)
            enemies.push_back(tw.Find("E" + std::to_string(i))->GetComponent<game::Enemy>());
        auto* fight = FindObjectOfType<game::PlayerFightController>();
        game::Grapple* grapple = fight->_grapple.get();
        game::Hand* hand = fight->_hand.get();
        Frames(60);             // the time scale tweens to the default, the enemies wire their bones
        Time::timeScale(1.0f);  // one physics step per frame of 0.02 s
        const Vector3 eye = grapple->transform()->position();

        for (int i : {5, 6, 7}) enemies[static_cast<size_t>(i)]->Hit(eye, 4, true, nullptr);
        Frames(50);

        game::RagdolledBone* chest = Chest(enemies[2]);
        const Vector3 c = chest->GetConnectTransform()->position();
        grapple->Shoot(eye + (c - eye) * 1.5f, chest);
        for (int i = 0; i < 600 && !(hand->IsConnected() && hand->_IsAvilableShoot); ++i) Frames(1);
        if (!hand->IsConnected()) throw std::runtime_error("the hook brought no enemy into the hand");

        enemies[0]->Activate();
        enemies[1]->Activate();
        // Thrown as the hand throws, off the roof to either side; their standing colliders are
        // already off, as a caught enemy's are.
        for (int i : {3, 4}) {
            game::Enemy* e = enemies[static_cast<size_t>(i)];
            if (e->_bodyCollider) e->_bodyCollider->enabled(false);
            Frames(1);
            e->ShootDiraction(Vector3(i == 3 ? -1.6f : 1.6f, 0.6f, 0.8f), 1, 0);
        }
        // A first shot into the void while they fly lays the rope at its full length with as much
        // going on as in the measured frames: those reuse what it made. The next shot may leave a
        // second after it, once the hook is home.
        Frames(3);
        grapple->Shoot(eye + grapple->transform()->forward() * 20.0f, nullptr);
        // Each pooled hit effect shown once, as a fight shows them, before the steady frames.
        for (int i = 0; i < 4; ++i)
            if (GameObject* effect = game::EffectsManager::Instance->GetEffect(game::EffectType::Bounce))
                effect->transform()->position(eye + Vector3(0, -5, 0));
        for (int i = 0; i < 600 && grapple->IsBusy(); ++i) Frames(1);
        grapple->Shoot(eye + grapple->transform()->forward() * 20.0f, nullptr);
        Frames(2);
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// `logic` 1: whole game frames; 0: our physics step alone on the same fight (the adapter's
/// share of the difference, without the game logic and the animators).
void BM_FightFrame(benchmark::State& state) {
    const bool logic = state.range(0) != 0;
    double ours = 0, bare = 0;
    long allocs = 0, frames = 0;
    int bodies = 0, joints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fight = std::make_unique<Fight>();
        auto worlds = std::make_unique<Worlds>(*fight->physics);
        const size_t n = worlds->ours.size();
        std::vector<BodyInput> inputs(n * kFrames);
        std::vector<btTransform> poses(n * kFrames);
        bodies = worlds->Bodies();
        joints = static_cast<int>(worlds->joints.size());
        state.ResumeTiming();

        double oursRun = 0;
        for (int k = 0; k < kFrames; ++k) {
            worlds->RecordInputs(&inputs[k * n]);
            const int steps = fight->physics->stepCount();
            const long before = bench_alloc::count.load();
            auto t0 = std::chrono::steady_clock::now();
            if (logic)
                fight->tw.world().Frame(kStep);
            else
                fight->physics->PhysicsStep(kStep);
            auto t1 = std::chrono::steady_clock::now();
            allocs += bench_alloc::count.load() - before;
            ++frames;
            oursRun += Seconds(t1 - t0);
            if (fight->physics->stepCount() != steps + 1) {
                state.SkipWithError("a frame did not take exactly one physics step");
                return;
            }
            worlds->RecordPoses(&poses[k * n]);
        }
        if (!worlds->Unchanged(*fight->physics)) {
            state.SkipWithError("the fight added, removed or switched bodies while it was measured");
            return;
        }
        auto t2 = std::chrono::steady_clock::now();
        for (int k = 0; k < kFrames; ++k) worlds->Step(&inputs[k * n], &poses[k * n]);
        auto t3 = std::chrono::steady_clock::now();
        ours += oursRun;
        bare += Seconds(t3 - t2);
        if (int differ = worlds->Differences()) {
            state.SkipWithError((std::to_string(differ) + " bodies differ between the two worlds").c_str());
            return;
        }

        state.PauseTiming();
        worlds.reset();
        fight.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations()) * kFrames;
    state.counters["ours_us"] = ours / runs * 1e6;
    state.counters["bare_us"] = bare / runs * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["bodies"] = bodies;
    state.counters["joints"] = joints;
}
BENCHMARK(BM_FightFrame)->ArgName("logic")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
