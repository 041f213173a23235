#pragma once
// The fight rig of the fight-control tests with what weapons need beside it: the weapons manager
// (the real templates and projectile pools), the scene's tween service, a street of the default
// layer far below the eye, a stand-in player whose hand fight points hand weapons to, and helpers
// that fire projectiles and count the pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/Pool.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponsManager.h"
#include "tests/game/player/FightFixture.h"

namespace weapons_test {

using namespace engine;
using namespace game;
using fight_test::kStep;

inline std::string WeaponObjects(const std::string& more = "") {
    return R"(,
    {"name": "Services", "components": [{"type": "TransformControll"}, {"type": "Destroyer"}]},
    {"prefab": "prefabs/Weapons/WeaponsManager"},
    {"name": "Street", "transform": {"position": [0, -20.5, 0], "scale": [400, 1, 400]},
     "components": [{"type": "BoxCollider"}]},
    {"name": "StandIn", "components": [{"type": "Player", "_hand": "#leftArm"}]},
    {"name": "General", "components": [{"type": "General"}]})" + more;
}

/// A hittable object that writes down the blows and pushes it gets.
class Struck : public Component, public IHit {
public:
    void Hit(Vector3 from, bool, int damage, HitAction action) override { hits.push_back({from, damage, action}); }
    void Throw(Vector3 diraction) override { throws.push_back(diraction); }
    Transform* GetConnectTransform() override { return transform(); }
    Transform* GetTransform() override { return transform(); }
    Ref<Component> GetObject() override { return Ref<Component>(this); }
    void ConnectAssign() override {}
    ShootAction Click(Vector3) override { return ShootAction::None; }
    IInHandObject* GetInHandObject() override { return nullptr; }

    struct Blow {
        Vector3 from;
        int damage;
        HitAction action;
    };
    std::vector<Blow> hits;
    std::vector<Vector3> throws;
};

class WeaponsTest : public fight_test::FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        // Made before the first shot's sound: a system made while the frame walks the systems
        // (a shot fired from a tap, in the input phase) would pull the list from under it.
        world.world().System<AudioSystem>();
    }
    std::string ExtraObjects() override { return WeaponObjects(MoreObjects()); }
    virtual std::string MoreObjects() { return ""; }

    ElementsPool* PoolOf(ProjectileType type) { return WeaponsManager::Instance->GetProjectilesPool(type); }

    /// One projectile from its pool, launched as a weapon launches it.
    Projectile* Fire(ProjectileType type, Vector3 from, Vector3 diraction) {
        auto* projectile = dynamic_cast<Projectile*>(PoolOf(type)->GetElement());
        if (projectile) projectile->Init(diraction, from, true);
        return projectile;
    }

    /// The projectiles of a type that are out of their pool and flying or standing.
    std::vector<Projectile*> Flying() {
        std::vector<Projectile*> out;
        for (Projectile* p : FindObjectsOfType<Projectile>()) out.push_back(p);
        return out;
    }

    /// A box of the given layer in the way, hittable when asked.
    GameObject* Obstacle(Vector3 at, int layer, bool hittable, const std::string& name = "Obstacle") {
        GameObject* go = GameObject::Create(name);
        go->layer(layer);
        go->transform()->position(at);
        go->transform()->localScale(Vector3(2, 2, 0.5f));
        go->AddComponent<BoxCollider>();
        if (hittable) go->AddComponent<Struck>();
        return go;
    }

    /// A weapon of `type` handed to the hand as a fight point hands it over, at rest in the hand.
    Weapon* Armed(WeaponType type, int shots, bool wait = true) {
        Weapon* weapon = WeaponsManager::Instance->GetWeapon(type);
        weapon->transform()->position(Vector3(0.4f, 1.2f, 1.5f));
        hand->Connect(weapon);
        weapon->Init(hand, shots);
        if (wait) {
            EXPECT_TRUE(StepUntil([&] { return weapon->InHand(); }, 300));
        }
        return weapon;
    }

    /// Game seconds pass (whole frames).
    void GameSeconds(float seconds) {
        const float until = Time::time() + seconds;
        StepUntil([&] { return Time::time() >= until; }, 100000);
    }

    /// A fight tap on a world point, then enough real time for the fight's next tap.
    void FightTapAt(Vector3 worldPoint) {
        TapAt(worldPoint);
        world.StepSeconds(fight->_shootDelay + 0.05, kStep);
    }
};

}  // namespace weapons_test
