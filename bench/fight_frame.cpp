// One frame of a full fight against bare Bullet stepping the same bodies. The scene is the first
// fight level's city (its roofs, streets and towers) with the real player and 8 real enemies:
// two walking at the player, one caught by the hook and held in the hand, two thrown off the roof
// as ragdolls, three struck down lying as ragdolls, and the hook with its rope out again on a shot
// into the void. Each frame is the whole game frame (game logic, animators, the physics adapter,
// contact callbacks) with exactly one physics step of 0.02 s.
//
// The bare side is bench::BareCopy (bench/BareWorld.h): a Bullet world of its own made from ours,
// fed what the game did to the bodies between steps, that must end bit-identical to ours (every
// body's transform and velocities compared bit for bit; the run fails on any difference).
//   ours_us, bare_us       microseconds per frame of the game / per step of bare Bullet
//   ratio                  ours / bare (target: 1.15 at most)
// logic:0 measures our physics step alone on the same fight in place of the whole frame: what
// of the difference is the physics adapter's, and what the game logic's and the animators'.
//   allocs_per_frame       operator new calls per game frame that makes no object (target: 0; a run
//                          that sees one fails); frames_making_objects counts the others
//   bodies, joints         rigid bodies and joints in each world
//   bench_fight_frame --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BareComparison.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/StaffController.h"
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
using bench::BareCopy;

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
        // What the enemies hold falls out as the fight goes (a death or a catch lets it go): here
        // all of it falls before the measured frames, which must keep their bodies as they are.
        for (game::Staff* item : FindObjectsOfType<game::Staff>()) item->OnActivate();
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

/// `logic` 1: whole game frames; 0: our physics step alone on the same fight (the adapter's
/// share of the difference, without the game logic and the animators).
void BM_FightFrame(benchmark::State& state) {
    const bool logic = state.range(0) != 0;
    bench::Comparison run;
    int bodies = 0, joints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto fight = std::make_unique<Fight>();
        auto worlds = std::make_unique<BareCopy>(*fight->physics);
        worlds->Reserve(kFrames);
        bodies = worlds->Bodies();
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
        if (!run.Replay(state, *worlds, *fight->physics, kStep)) return;

        state.PauseTiming();
        worlds.reset();
        fight.reset();
        state.ResumeTiming();
    }
    if (!run.Report(state, logic ? "target: ratio <= 1.15, 0 allocations" : "target: ratio <= 1.05, 0 allocations"))
        return;
    state.counters["bodies"] = bodies;
    state.counters["joints"] = joints;
}
BENCHMARK(BM_FightFrame)->ArgName("logic")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
