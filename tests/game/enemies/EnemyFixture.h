#pragma once
// An enemy from the real prefab on a ground box, a stand-in player 12 units ahead of it, and the
// pooled bounce effects. Frames are 0.02 s of real time, so at time scale 1 each frame runs
// exactly one physics step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Enemy.h"
#include "game/frame/EffectsManager.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Hook.h"
#include "game/player/Player.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "tests/support/TestWorld.h"

namespace enemy_test {

using namespace engine;
using game::Enemy;
using game::HitAction;
using game::RagdolledBone;
using game::ShootAction;

constexpr double kStep = 0.02;

/// Hears an enemy's death on both channels and its catch, and what the enemy said of itself then.
class DeathListener : public Component {
public:
    void Watch(Enemy& e) {
        enemy = &e;
        game::FIghtHandlers::EnemyDieEvent.Subscribe(this, &DeathListener::OnChannelDie);
        game::FIghtHandlers::EnemyConnectEvent.Subscribe(this, &DeathListener::OnChannelConnect);
        e.EnemyDieEvent.Subscribe(this, &DeathListener::OnEnemyDie);
        e.EnemyConnectedEvent.Subscribe(this, &DeathListener::OnEnemyConnected);
    }
    void OnChannelDie(Enemy* e) { heard.push_back(std::string("channel die ") + (e->IsAlive() ? "alive" : "dead")); }
    void OnEnemyDie(Enemy* e) { heard.push_back(std::string("enemy die ") + (e->IsAlive() ? "alive" : "dead")); }
    void OnChannelConnect(Enemy* e) {
        heard.push_back(std::string("channel connect ") + (e->IsConnected() ? "connected" : "free"));
    }
    void OnEnemyConnected() {
        heard.push_back(std::string("enemy connected ") + (enemy->IsConnected() ? "connected" : "free"));
    }
    void OnDestroy() override {
        game::FIghtHandlers::EnemyDieEvent.Unsubscribe(this, &DeathListener::OnChannelDie);
        game::FIghtHandlers::EnemyConnectEvent.Unsubscribe(this, &DeathListener::OnChannelConnect);
    }

    Enemy* enemy = nullptr;
    std::vector<std::string> heard;
};

class EnemyFight : public ::testing::Test {
protected:
    void SetUp() override {
        Time::timeScale(1.0f);
        ASSERT_TRUE(tw.LoadJson(Scene())) << Log::Lines().back().text;
        enemy = tw.Find("Enemy")->GetComponent<Enemy>();
        player = tw.Find("Player")->GetComponent<game::Player>();
        ASSERT_TRUE(enemy && player);
        listener = GameObject::Create("Listener")->AddComponent<DeathListener>();
        listener->Watch(*enemy);
        Step();  // starts, and wires the bones at the end of the frame
    }
    void TearDown() override { Time::timeScale(1.0f); }

    /// The scene; `extraObjects` are appended to its object list (JSON, with a leading comma).
    virtual std::string Scene(const std::string& extraObjects = "") {
        return R"({"name": "EnemyFight", "objects": [
            {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"name": "Player", "transform": {"position": [0, 0, -12]}, "components": [{"type": "Player"}]},
            {"name": "Effects", "components": [{"type": "EffectsManager", "_bounceEffectPool": "#pool"}],
             "children": [
                {"name": "Pool", "id": "pool", "components": [{"type": "Pool", "_elementsPrefab": "#fx"}]},
                {"name": "Bounce", "id": "fx", "active": false,
                 "components": [{"type": "BounceEffect", "_returnToPoolTime": 30}]}]},
            {"prefab": "prefabs/Enemy", "name": "Enemy", "transform": {"rotation": [0, 180, 0]}})" +
               extraObjects + "]}";
    }

    void Step(int frames = 1) { tw.Step(frames, kStep); }
    /// Frames until `done` holds, at most `limit`; the frames taken (limit when it never held).
    template <class F>
    int StepUntil(F done, int limit = 600) {
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    /// Activated and walked up to the player: the attack has just begun.
    void WalkUpAndAttack() {
        enemy->Activate();
        ASSERT_LT(StepUntil([&] { return enemy->_IsAttacking; }), 600);
    }

    RagdolledBone* Bone(const std::string& path) const {
        return enemy->transform()->Find("Armature/" + path)->GetComponent<RagdolledBone>();
    }
    Rigidbody* Body(const std::string& path) const { return Bone(path)->GetComponent<Rigidbody>(); }
    std::vector<RagdolledBone*> Bones() const { return enemy->GetComponentsInChildren<RagdolledBone>(); }
    game::RagdollController& Ragdoll() const { return *enemy->RagdollController(); }
    /// Pooled bounce effects handed out so far (none returns within a test).
    std::vector<game::BounceEffect*> Effects() const { return FindObjectsOfType<game::BounceEffect>(); }
    /// A bare hook node: the enemy only needs somewhere to hang.
    game::Hook* MakeHook(Vector3 position) {
        GameObject* go = GameObject::Create("Hook");
        go->transform()->position(position);
        return go->AddComponent<game::Hook>();
    }

    testing_support::TestWorld tw;
    Enemy* enemy = nullptr;
    game::Player* player = nullptr;
    DeathListener* listener = nullptr;
};

}  // namespace enemy_test
