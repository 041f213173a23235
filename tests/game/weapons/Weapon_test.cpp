// Weapons: the registry, the flight into the hand, each kind's answers and shots through the real
// hand and fight control, throwing away, and the fight point's hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/World.h"
#include "game/route/FightWaypoints.h"
#include "tests/game/weapons/WeaponsFixture.h"

namespace weapons_test {
namespace {

const Vector3 kAhead{0, 1.6f, 12};  // a point in front of the eye, in the middle of the view

class WeaponTest : public WeaponsTest {
protected:
    /// The projectiles of a type that have left their pool.
    std::vector<Projectile*> OutOf(ProjectileType type) {
        std::vector<Projectile*> out;
        for (Projectile* p : Flying())
            if (p->_pool.get() == PoolOf(type) && p->transform()->parent() != PoolOf(type)->transform()) out.push_back(p);
        return out;
    }
    int Out(ProjectileType type) { return static_cast<int>(OutOf(type).size()); }
    const std::string& State(Weapon* weapon) { return weapon->_animator->GetCurrentStateName(0); }
};

TEST_F(WeaponTest, TheRegistryMakesACopyOfEachTemplateAndRaisesForATypeWithoutOne) {
    const std::pair<WeaponType, const char*> kinds[] = {
        {WeaponType::Gun, "Gun"}, {WeaponType::Shotgun, "Shotgun"}, {WeaponType::Knife, "Knife"}, {WeaponType::Axe, "Axe"}};
    for (auto [type, name] : kinds) {
        SCOPED_TRACE(name);
        Log::Clear();
        Weapon* weapon = WeaponsManager::Instance->GetWeapon(type);
        ASSERT_NE(weapon, nullptr);
        EXPECT_FALSE(weapon->gameObject()->isTemplate());
        EXPECT_EQ(Log::Lines().front().text, std::string("tryGet ") + name);
        EXPECT_TRUE(weapon->_projectilePool);
        EXPECT_FALSE(weapon->InHand());
    }
    EXPECT_EQ(WeaponsManager::Instance->GetWeapon(WeaponType::Axe)->_projectileType, ProjectileType::Axe);
    EXPECT_EQ(WeaponsManager::Instance->GetWeapon(WeaponType::Knife)->_projectileType, ProjectileType::Knife);

    try {
        WeaponsManager::Instance->GetWeapon(WeaponType::None);
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Weapon type does'nt exists");
    }
    EXPECT_EQ(WeaponsManager::Instance->GetProjectilesPool(static_cast<ProjectileType>(7)), nullptr);
    EXPECT_EQ(Log::Errors("Pool of choosen projectile type doesn't exists"), 1);
}

// Until the weapon has reached the in-hand node the hand holds it, but a tap fires nothing.
TEST_F(WeaponTest, ATapWhileTheWeaponFliesToTheHandDoesNothing) {
    OpenFight();
    Weapon* gun = Armed(WeaponType::Gun, 3, false);
    EXPECT_TRUE(hand->IsConnected()) << "held at once";
    TapAt(kAhead);
    EXPECT_EQ(HandAnimator()->GetCurrentStateName(0), "Hide");
    EXPECT_FALSE(gun->InHand());
    EXPECT_EQ(gun->BulletsCount(), 3);
    EXPECT_EQ(Out(ProjectileType::Bullet), 0);
    world.StepSeconds(fight->_shootDelay + 0.05, kStep);

    ASSERT_TRUE(StepUntil([&] { return gun->InHand(); }, 300));
    EXPECT_TRUE(Equal(gun->transform()->position(), hand->InHandTransform()->position()));
    EXPECT_NEAR(gun->transform()->localScale().x, 0.6f, 1e-4) << "scaled down for the hand";
    EXPECT_TRUE(static_cast<Gun*>(gun)->_handMesh->activeSelf());
    FightTapAt(kAhead);
    EXPECT_EQ(gun->BulletsCount(), 2);
    EXPECT_EQ(Out(ProjectileType::Bullet), 1);
}

// Three shots, then the fourth tap throws the gun away along the tap's ray with physics; from
// then on it answers nothing.
TEST_F(WeaponTest, AGunOfThreeShotsIsThrownAwayAtTheFourthTap) {
    OpenFight();
    Weapon* gun = Armed(WeaponType::Gun, 3);
    for (int shot = 1; shot <= 3; ++shot) {
        FightTapAt(kAhead);
        EXPECT_EQ(gun->BulletsCount(), 3 - shot);
        EXPECT_EQ(Out(ProjectileType::Bullet), shot);
    }
    EXPECT_TRUE(hand->IsConnected());
    Log::Clear();
    const Vector3 tapped{3, 1.6f, 12};
    const Ray ray = Camera::main()->ScreenPointToRay(Camera::main()->WorldToScreenPoint(tapped));
    const Vector3 from = gun->transform()->position();
    FightTapAt(tapped);
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_EQ(Log::Count(LogLevel::Info, "throw"), 1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "dorpping"), 1);
    EXPECT_EQ(Out(ProjectileType::Bullet), 3) << "no fourth bullet";
    Rigidbody* body = gun->GetComponent<Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    EXPECT_TRUE(gun->_boxCollider->enabled());
    EXPECT_FALSE(gun->_boxCollider->isTrigger());
    EXPECT_FALSE(static_cast<Gun*>(gun)->_handMesh) << "its arm model is gone";
    EXPECT_LT(gun->transform()->localScale().x, 0.6f) << "it shrinks as it flies off";
    // Pushed along the ray through the tapped point (gravity pulls it down meanwhile).
    const Vector3 moved = gun->transform()->position() - from;
    EXPECT_GT(Dot(Normalize(Vector3(moved.x, 0, moved.z)), Normalize(Vector3(ray.direction.x, 0, ray.direction.z))), 0.99f);
    EXPECT_TRUE(gun->gameObject()->layer() == 8 || gun->gameObject()->layer() == 9);
    EXPECT_EQ(gun->GetShootAction(kForward), WeaponShootAction::None);
    StepUntil([&] { return gun->gameObject()->layer() == 9; }, 600);
    EXPECT_EQ(gun->gameObject()->layer(), 9) << "spent after its first contact";
}

// One shot of the shotgun is ten pellets and uses one shot; they spread around the tap by the
// angle multiplier, and with 0 they all fly on one ray.
TEST_F(WeaponTest, AShotgunShotIsTenPelletsAndOneShot) {
    OpenFight();
    auto* shotgun = static_cast<Shotgun*>(Armed(WeaponType::Shotgun, 2));
    for (float multiplier : {40.0f, 0.0f}) {
        SCOPED_TRACE(multiplier);
        shotgun->_shootAngleMultiplier = multiplier;
        const std::vector<Projectile*> before = OutOf(ProjectileType::Bullet);
        const int shots = shotgun->BulletsCount();
        TapAt(kAhead);
        std::vector<Vector3> pellets;
        for (Projectile* p : OutOf(ProjectileType::Bullet))
            if (std::find(before.begin(), before.end(), p) == before.end()) pellets.push_back(p->_shootDiraction);
        EXPECT_EQ(pellets.size(), 10u);
        EXPECT_EQ(shotgun->BulletsCount(), shots - 1);
        const Vector3 tap = Camera::main()->ScreenPointToRay(Camera::main()->WorldToScreenPoint(kAhead)).direction;
        int onTheRay = 0;
        for (const Vector3& d : pellets) onTheRay += Equal(Normalize(d), tap) ? 1 : 0;
        EXPECT_EQ(onTheRay, multiplier == 0 ? 10 : 0);
        world.StepSeconds(fight->_shootDelay + 0.05, kStep);
    }
}

// Two knives: the first tap throws one 0.4 game s later; the second is the last, which frees the
// hand at once and leaves a frame and 0.4 game s later.
TEST_F(WeaponTest, AKnifeWeaponOfTwoThrowsTheFirstThenFreesTheHandWithTheLast) {
    OpenFight();
    Weapon* knives = Armed(WeaponType::Knife, 2);
    auto leaves = [&] { return Out(ProjectileType::Knife); };
    TapAt(kAhead);
    const float tapped = Time::time() - 3 * float(kStep) * Time::timeScale();
    EXPECT_EQ(State(knives), "Shoot");
    EXPECT_EQ(leaves(), 0);
    ASSERT_TRUE(StepUntil([&] { return leaves() == 1; }, 300));
    EXPECT_NEAR(Time::time() - tapped, 0.4f, 0.05f);
    EXPECT_EQ(knives->BulletsCount(), 1);
    EXPECT_TRUE(hand->IsConnected());

    world.StepSeconds(fight->_shootDelay + 0.05, kStep);
    world.Tap(Camera::main()->WorldToScreenPoint(kAhead).x, Camera::main()->WorldToScreenPoint(kAhead).y);
    world.Step(1, kStep);
    const float last = Time::time();
    EXPECT_FALSE(hand->IsConnected()) << "the hand is free at the tap";
    EXPECT_EQ(HandAnimator()->GetCurrentStateName(0) == "Reset" || HandAnimator()->GetTrigger("Reset"), true);
    world.Step(1, kStep);
    EXPECT_EQ(State(knives), "Finish");
    ASSERT_TRUE(StepUntil([&] { return leaves() == 2; }, 300));
    EXPECT_GE(Time::time() - last, 0.4f);
    EXPECT_LT(Time::time() - last, 0.4f + 3 * float(kStep) * Time::timeScale());
    EXPECT_EQ(knives->BulletsCount(), 0);
    world.StepSeconds(0.5, kStep);
    EXPECT_FALSE(knives->transform()->Find("Model")->gameObject()->activeSelf()) << "the bundle is gone";
}

// The weapon keeps its own rhythm of `_shootDelay` game seconds between shots, also when the hand
// is asked faster than the fight control would let it (the tutorials call it directly), and in
// slow motion the rhythm stretches in real time like the shot animation.
TEST_F(WeaponTest, AWeaponWaitsItsShootDelayOfGameTimeBetweenShots) {
    OpenFight();
    Weapon* gun = Armed(WeaponType::Gun, 5);
    Time::timeScale(0.5f);
    const Vector3 s = Camera::main()->WorldToScreenPoint(kAhead);
    world.Press(s.x, s.y);
    world.Step(1, kStep);
    hand->Shoot();
    const float shot = Time::time();
    EXPECT_EQ(gun->BulletsCount(), 4);
    StepUntil([&] {
        hand->Shoot();
        return gun->BulletsCount() < 4;
    });
    EXPECT_NEAR(Time::time() - shot, gun->_shootDelay, 0.02f);
    EXPECT_EQ(gun->BulletsCount(), 3);
    world.Release(s.x, s.y);
}

// Let fall as the player walks on: physics on, in place, no log line; the knife weapons keep
// their routines and do nothing.
TEST_F(WeaponTest, DropDownLetsTheWeaponFallWhereItIsWithoutALogLine) {
    Weapon* gun = Armed(WeaponType::Shotgun, 2);
    GameObject* holder = GameObject::Create("Holder");
    gun->transform()->SetParent(holder->transform());
    Log::Clear();
    const Vector3 at = gun->transform()->position();
    gun->Drop(true);
    EXPECT_TRUE(Equal(gun->transform()->position(), at));
    EXPECT_EQ(gun->transform()->parent(), holder->transform());
    EXPECT_FALSE(gun->_rigidBody->isKinematic());
    EXPECT_TRUE(gun->_boxCollider->enabled());
    EXPECT_EQ(Log::Lines().size(), 0u);
    world.Step(10, kStep);
    EXPECT_LT(gun->transform()->position().y, at.y) << "it falls";
}

// A shotgun whose object is hittable is thrown away through that component, with the ray's
// direction scaled by 5 and lifted by a quarter, and without the force.
TEST_F(WeaponTest, ADroppedShotgunWithAHittableComponentIsThrownThroughIt) {
    Weapon* shotgun = WeaponsManager::Instance->GetWeapon(WeaponType::Shotgun);
    auto* struck = shotgun->gameObject()->AddComponent<Struck>();
    world.Step(1, kStep);  // its start finds the hittable component
    const Vector3 s = Camera::main()->WorldToScreenPoint(kAhead);
    world.Press(s.x, s.y);
    world.Step(1, kStep);
    shotgun->Drop(false);
    ASSERT_EQ(struck->throws.size(), 1u);
    const Vector3 d = Camera::main()->ScreenPointToRay(s).direction;
    EXPECT_TRUE(Equal(struck->throws[0], Vector3(d.x * 5, (d.y + 0.25f) * 5, d.z * 5)));
    world.Step(1, kStep);
    EXPECT_LT(Magnitude(shotgun->_rigidBody->velocity()), 1.0f) << "no push of its own";
    EXPECT_EQ(shotgun->gameObject()->layer(), 8);
    world.Release(s.x, s.y);
}

class FightPointWeaponTest : public WeaponsTest {
    std::string MoreObjects() override {
        return R"(,
        {"name": "GunPoint", "components": [{"type": "FightPoint", "_weaponOnPoint": "Gun", "_bulletsCount": 4,
                                              "_weaponTransform": "#stand"}]},
        {"name": "Stand", "id": "stand", "transform": {"position": [0.8, 1.1, 2.5], "rotation": [0, 90, 0]}})";
    }
};

// A fight point with a weapon makes it at its start on the weapon node, and gives it at its own
// start: held at once, armed with the point's shots; one without makes nothing.
TEST_F(FightPointWeaponTest, AFightPointHandsItsWeaponOverAndOneWithoutMakesNone) {
    auto* point = world.Find("GunPoint")->GetComponent<FightPoint>();
    Weapon* gun = point->_weapon.get();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(FindObjectsOfType<Weapon>().size(), 1u) << "the plain fight point made none";
    EXPECT_EQ(this->point->_weapon.get(), nullptr);
    EXPECT_TRUE(Equal(gun->transform()->position(), Vector3(0.8f, 1.1f, 2.5f)));
    EXPECT_TRUE(Equal(gun->transform()->rotation(), Euler(Vector3(0, 90, 0))));
    EXPECT_FALSE(static_cast<Gun*>(gun)->_handMesh->activeSelf());

    point->StartWay();
    EXPECT_TRUE(hand->IsConnected());
    EXPECT_EQ(hand->InHandObject(), static_cast<IInHandObject*>(gun));
    EXPECT_EQ(gun->BulletsCount(), 4);
    EXPECT_EQ(gun->_hand.get(), hand);
    ASSERT_TRUE(StepUntil([&] { return gun->InHand(); }, 300));

    this->point->StartWay();  // the plain point: the hand lets the gun fall and takes nothing
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_FALSE(gun->_rigidBody->isKinematic());
    EXPECT_EQ(FindObjectsOfType<Weapon>().size(), 1u);
}

}  // namespace
}  // namespace weapons_test
