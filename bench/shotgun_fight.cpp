// One frame of a shotgun fight against bare Bullet stepping the same bodies. The scene is the first
// fight level's city with the real player, the weapons manager with its pools, 8 real enemies and
// an exploding barrel: the shotgun in the hand and three shots of ten pellets each in flight over
// the roofs, two enemies walking at the player and one standing, two thrown off the roof as
// ragdolls (dead of their landing, their held items fallen out), three struck down lying as
// ragdolls, and the barrel, shot just before, blown apart beside the standing one: its pieces and
// the body it threw still flying. Each frame is the whole game frame (game logic, the pellets'
// flight and shrinking, animators, the physics adapter, contact callbacks) with exactly one
// physics step of 0.02 s.
//
// The bare side is bench::BareCopy (bench/BareWorld.h), as in the fight frame benchmark: a Bullet
// world of its own made from ours, fed what the game did to the bodies between steps (the pellets
// and the animated bones are kinematic bodies the game places; the pellets' spheres shrink in
// place as they fly, which the copy's own shapes follow), that must end bit-identical to ours; a
// body that came or went while measured fails the run too.
//   ours_us, bare_us       microseconds per frame of the game / per step of bare Bullet
//   ratio                  ours / bare (target: 1.15 at most)
//   pellets                pellets in flight over the measured frames
//   allocs_per_frame       operator new calls per game frame that makes no object (target: 0; a run
//                          that sees one fails); frames_making_objects counts the others
//   bodies, joints         rigid bodies and joints in each world
// logic:0 measures our physics step alone on the same fight in place of the whole frame.
//   bench_shotgun_fight --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BareComparison.h"
#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "game/frame/EffectsManager.h"
#include "game/frame/FlySettings.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/player/PlayerFightController.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "game/weapons/HitObject.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponsManager.h"
#include "tests/support/TestWorld.h"

using namespace engine;
using Json = nlohmann::json;
using bench::BareCopy;

namespace {

constexpr float kStep = 0.02f;
constexpr int kFrames = 100;  // the measured frames: 2 s of game time
constexpr int kEnemies = 8;

// Where the enemies stand, from the player at the start of the first roof (x, z); all face it.
constexpr float kPlaces[kEnemies][2] = {{-2, 30}, {3, 34},            // walking
                                        {0, 22},                      // standing, not yet set off
                                        {-3, 12}, {3, 12},            // thrown off the roof, left and right
                                        {-4, 4},  {4, 5},  {1, 15}};  // struck down
constexpr float kBarrel[2] = {1.5f, 21};                              // beside the standing enemy
constexpr int kShots = 3;                                             // of ten pellets each, in flight while measured

/// The first fight level with its own enemies and its route after the first walk taken out, the
/// 8 enemies of this fight, the weapons manager and the barrel put in. Its dead keep striking, so
/// that no body changes layer or loses a collider while it is measured.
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
    objects.push_back({{"prefab", "prefabs/Weapons/WeaponsManager"}});
    objects.push_back({{"prefab", "prefabs/ExplosiveBarrel"},
                       {"name", "Barrel"},
                       {"transform", {{"position", {kBarrel[0], 10, kBarrel[1]}}}}});
    scene["objects"] = objects;
    return scene.dump();
}

/// The fight set up as the game plays it, up to the first measured frame.
struct Fight {
    testing_support::TestWorld tw;
    PhysicsWorld* physics = nullptr;
    std::vector<game::Enemy*> enemies;
    std::vector<game::Projectile*> pellets;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) tw.world().Frame(kStep);
    }
    /// The pointer moved to a screen point, without a tap (the first tap would start the level):
    /// the shotgun aims where the pointer is.
    void PointAt(Vector2 p) {
        Input::QueuePointer(PointerPhase::Move, p);
        Frames(1);
    }

    Fight() {
        game::FlySettings::ResetToDefaults();
        if (!tw.LoadJson(FightScene(), "fight.json")) throw std::runtime_error("the fight scene did not load");
        physics = &tw.world().System<PhysicsWorld>();
        for (int i = 0; i < kEnemies; ++i)
            enemies.push_back(tw.Find("E" + std::to_string(i))->GetComponent<game::Enemy>());
        auto* fight = FindObjectOfType<game::PlayerFightController>();
        game::Hand* hand = fight->_hand.get();
        Ref<game::HitObject> barrel = FindObjectOfType<game::HitExplosion>();
        Frames(60);             // the time scale tweens to the default, the enemies wire their bones
        Time::timeScale(1.0f);  // one physics step per frame of 0.02 s
        const Vector3 eye = fight->_grapple->transform()->position();

        for (int i : {5, 6, 7}) enemies[static_cast<size_t>(i)]->Hit(eye, 4, true, nullptr);
        Frames(50);

        // The shotgun handed over as a fight point hands it over, and brought to the hand.
        game::Weapon* shotgun = game::WeaponsManager::Instance->GetWeapon(game::WeaponType::Shotgun);
        shotgun->transform()->position(eye + Vector3(-0.8f, -0.5f, 2));
        hand->Connect(shotgun);
        shotgun->Init(hand, 20);
        for (int i = 0; i < 600 && !shotgun->InHand(); ++i) Frames(1);
        if (!shotgun->InHand()) throw std::runtime_error("the shotgun did not reach the hand");

        // A first volley into the sky, gone back to its pool long before the measured frames:
        // the physics adapter's sweeps of fast bodies grow their lists there, as in a fight.
        const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
        PointAt(Vector2{w * 0.5f, h * 0.93f});
        shotgun->ShootPoint(Vector3(0, 0, 0));
        // Each pooled effect (shots' sparks, blows' bounces) shown once, as a fight shows them;
        // they are back in their pools before the measured frames.
        for (game::EffectType type : {game::EffectType::Shoot, game::EffectType::Bounce})
            for (int i = 0; i < 4; ++i)
                if (GameObject* effect = game::EffectsManager::Instance->GetEffect(type))
                    effect->transform()->position(eye + Vector3(0, -5, 0));
        Frames(240);

        for (int i : {3, 4}) {
            game::Enemy* e = enemies[static_cast<size_t>(i)];
            if (e->_bodyCollider) e->_bodyCollider->enabled(false);
            Frames(1);
            e->ShootDiraction(Vector3(i == 3 ? -1.6f : 1.6f, 0.6f, 0.8f), 1, 0);
        }

        Frames(60);  // they land, and the enemies let go of what they held
        // A thrown enemy dies of its landing, and its held item then falls out of the hand as a body
        // of its own: both happen here, before the measured frames, so that no body switches while
        // they run.
        for (int i = 0; i < 600 && (enemies[3]->IsAlive() || enemies[4]->IsAlive()); ++i) Frames(1);
        if (enemies[3]->IsAlive() || enemies[4]->IsAlive())
            throw std::runtime_error("a thrown enemy outlived its landing");
        Frames(30);  // their held items out of the hand and flung

        // A pellet on the barrel: it breaks, and 0.1 s later kills the enemy beside it and blows it
        // away with the pieces.
        if (!barrel) throw std::runtime_error("the barrel went before it was shot");
        barrel->Hit(eye, false, 1, game::HitAction::Hard);
        Frames(15);

        // Three shots over the roofs, high into the sky where the pellets meet nothing for the
        // whole measured stretch: each pellet flies its 3 s there.
        for (int shot = 0; shot < kShots; ++shot) {
            PointAt(Vector2{w * (0.35f + 0.15f * float(shot)), h * 0.93f});
            shotgun->ShootPoint(Vector3(0, 0, 0));
            Frames(10);
        }
        for (game::Projectile* p : FindObjectsOfType<game::Projectile>())
            if (!p->transform()->parent()) pellets.push_back(p);
        if (pellets.size() != size_t(kShots) * 10) throw std::runtime_error("the shots did not fly");
        // Set off last, so that they are still on their way when the measured frames end.
        enemies[0]->Activate();
        enemies[1]->Activate();
        Frames(2);
    }
};

/// `logic` 1: whole game frames; 0: our physics step alone on the same fight (the adapter's
/// share of the difference, without the game logic and the animators).
void BM_ShotgunFight(benchmark::State& state) {
    const bool logic = state.range(0) != 0;
    bench::Comparison run;
    int bodies = 0, joints = 0, pellets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fight = std::make_unique<Fight>();
        auto worlds = std::make_unique<BareCopy>(*fight->physics);
        worlds->Reserve(kFrames);
        bodies = worlds->Bodies();
        pellets = static_cast<int>(fight->pellets.size());
        joints = static_cast<int>(worlds->joints.size());
        state.ResumeTiming();

        for (int k = 0; k < kFrames; ++k) {
            const int steps = fight->physics->stepCount();
            run.Frame(*worlds, [&] {
                if (logic)
                    fight->tw.world().Frame(kStep);
                else
                    fight->physics->PhysicsStep(kStep);
            });
            if (fight->physics->stepCount() != steps + 1) {
                state.SkipWithError("a frame did not take exactly one physics step");
                return;
            }
        }
        for (game::Projectile* p : fight->pellets)
            if (!p->gameObject()->activeSelf() || p->transform()->parent()) {
                state.SkipWithError("a pellet ended its flight while it was measured");
                return;
            }
        if (!run.Replay(state, *worlds, *fight->physics, kStep)) return;

        state.PauseTiming();
        worlds.reset();
        fight.reset();
        state.ResumeTiming();
    }
    if (!run.Report(state, logic ? "target: ratio <= 1.15, 0 allocations" : "target: ratio <= 1.05, 0 allocations"))
        return;
    state.counters["pellets"] = pellets;
    state.counters["bodies"] = bodies;
    state.counters["joints"] = joints;
}
BENCHMARK(BM_ShotgunFight)->ArgName("logic")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
