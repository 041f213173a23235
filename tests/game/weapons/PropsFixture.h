#pragma once
// The real prop prefabs on a ground box, with the scene's tween service, a stand-in player 12
// units ahead and room for enemies from the real prefab. Frames are 0.02 s of real time, so at
// time scale 1 each frame runs exactly one physics step.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Enemy.h"
#include "game/grapple/Hook.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "game/weapons/HitObject.h"
#include "tests/support/TestWorld.h"

namespace props_test {

using namespace engine;
using game::Enemy;
using game::HitAction;
using game::HitExplosion;
using game::HitObject;
using game::RagdolledBone;

constexpr double kStep = 0.02;

class Props : public ::testing::Test {
protected:
    void SetUp() override {
        Time::timeScale(1.0f);
        ASSERT_TRUE(tw.LoadJson(Scene())) << Log::Lines().back().text;
        Step();
    }
    void TearDown() override { Time::timeScale(1.0f); }

    /// Objects placed in the scene (JSON, each with a leading comma).
    virtual std::string Objects() { return ""; }

    std::string Scene() {
        return R"({"name": "Props", "objects": [
            {"name": "Level", "components": [{"type": "TransformControll"}, {"type": "Destroyer"}]},
            {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"name": "Player", "transform": {"position": [0, 0, -12]}, "components": [{"type": "Player"}]})" +
               Objects() + "]}";
    }
    /// A prefab instance at `at` (JSON, with a leading comma).
    static std::string Place(const std::string& prefab, const std::string& name, Vector3 at,
                             const std::string& extra = "") {
        return ", {\"prefab\": \"prefabs/" + prefab + "\", \"name\": \"" + name +
               "\", \"transform\": {\"position\": [" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
               std::to_string(at.z) + "]" + extra + "}}";
    }
    /// An enemy from the real prefab, turned towards the stand-in player.
    static std::string PlaceEnemy(const std::string& name, Vector3 at) {
        return Place("Enemy", name, at, ", \"rotation\": [0, 180, 0]");
    }

    void Step(int frames = 1) { tw.Step(frames, kStep); }
    template <class F>
    bool StepUntil(F done, int limit = 300) {
        return tw.StepUntil(done, limit, kStep);
    }

    template <class T = HitObject>
    T* Prop(const std::string& name) {
        GameObject* go = tw.Find(name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    Enemy* FindEnemy(const std::string& name) {
        GameObject* go = tw.Find(name);
        return go ? go->GetComponent<Enemy>() : nullptr;
    }
    static RagdolledBone* Bone(Enemy* enemy, const std::string& path) {
        return enemy->transform()->Find("Armature/" + path)->GetComponent<RagdolledBone>();
    }
    /// A bare hook node: the prop only needs somewhere to hang.
    game::Hook* MakeHook(Vector3 position) {
        GameObject* go = GameObject::Create("Hook");
        go->transform()->position(position);
        return go->AddComponent<game::Hook>();
    }
    /// A lying prop caught by a hook at `hookAt`; the prop now hangs on it.
    void Catch(HitObject* prop, Vector3 hookAt) { ASSERT_TRUE(prop->TryConnectToHook(MakeHook(hookAt))); }

    testing_support::TestWorld tw;
};

}  // namespace props_test
