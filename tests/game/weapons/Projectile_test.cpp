// Projectiles: the flight of a pooled bullet or knife, what it does to what it touches, and its
// return to the pool.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "game/ragdoll/RagdolledBone.h"
#include "game/weapons/HitObject.h"
#include "tests/game/weapons/WeaponsFixture.h"

namespace weapons_test {
namespace {

const Vector3 kHigh{0, 60, 0};  // nothing up there to meet

class ProjectileTest : public WeaponsTest {};

// The whole life of a default bullet that meets nothing, in game time, at full speed and in slow
// motion: slow motion stretches every part of it in real time by the same factor.
TEST_F(ProjectileTest, ABulletThatHitsNothingFliesShrinksStopsAndGoesBackToItsPool) {
    for (float scale : {1.0f, 0.4f}) {
        SCOPED_TRACE(scale);
        Time::timeScale(scale);
        Projectile* bullet = Fire(ProjectileType::Bullet, kHigh, Vector3(0, 0, 3));
        ASSERT_NE(bullet, nullptr);
        Transform* node = bullet->transform();
        const float launched = Time::time(), launchedReal = Time::unscaledTime();
        const Vector3 startScale = bullet->_startScale;
        EXPECT_EQ(node->parent(), nullptr);

        GameSeconds(1.0f);
        const Vector3 at1 = node->position();
        const float t1 = Time::time();
        GameSeconds(0.4f);  // 1.4 s: not shrinking yet
        EXPECT_TRUE(Equal(node->localScale(), startScale));
        const float flown = (node->position() - at1).z / (Time::time() - t1);
        EXPECT_NEAR(flown, 25.0f, 0.01f) << "units per game second";
        EXPECT_NEAR(node->position().x, 0, 1e-4);
        EXPECT_TRUE(Equal(node->forward(), kForward));

        GameSeconds(0.2f);  // 1.6 s: shrinking at 5 units of scale per game second
        EXPECT_LT(node->localScale().x, startScale.x);
        EXPECT_GT(node->localScale().x, startScale.x - 5 * (Time::time() - launched - 1.5f) - 0.1f);
        GameSeconds(0.3f);
        EXPECT_TRUE(Equal(node->localScale(), kZero));

        StepUntil([&] { return Time::time() - launched > 3.05f; }, 100000);
        const Vector3 stopped = node->position();
        // Within two frames' flight: the first step comes at once at launch, with the frame time of
        // the frame before it, and the last one may fall on the end itself.
        EXPECT_NEAR(stopped.z, 25.0f * 3.0f, 25.0f * float(kStep) * 2 * 1.5f);
        GameSeconds(1.3f);  // standing still, still out of the pool
        EXPECT_TRUE(Equal(node->position(), stopped));
        EXPECT_TRUE(bullet->gameObject()->activeSelf());

        StepUntil([&] { return !bullet->gameObject()->activeSelf(); }, 100000);
        EXPECT_NEAR(Time::time() - launched, 4.5f, 0.06f);
        EXPECT_NEAR(Time::unscaledTime() - launchedReal, 4.5f / scale, 0.06f / scale) << "real seconds";
        EXPECT_EQ(node->parent(), PoolOf(ProjectileType::Bullet)->transform());
        // Back at the end of the free list: handed out again only after the others.
        EXPECT_EQ(PoolOf(ProjectileType::Bullet)->_elemets.back().get(), bullet);
    }
}

struct ContactCase {
    const char* what;
    int layer;
    bool hittable;
    bool gone;   // the bullet disappears
    int blows;   // Hit calls on the obstacle
};

// A bullet strikes what is hittable and is gone, is gone on the default layer without a blow, and
// flies on past anything else.
TEST_F(ProjectileTest, ABulletStrikesOnceWhatIsHittableAndEndsOnTheDefaultLayer) {
    const ContactCase cases[] = {{"a hittable prop", 8, true, true, 1},
                                 {"the ground", 0, false, true, 0},
                                 {"a loose thing", 8, false, false, 0}};
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* obstacle = Obstacle(kHigh + Vector3(0, 0, 6), c.layer, c.hittable);
        world.Step(1, kStep);
        Ref<Projectile> bullet = Fire(ProjectileType::Bullet, kHigh, kForward);
        Ref<GameObject> bulletObject = bullet->gameObject();
        world.StepSeconds(0.6, kStep);
        EXPECT_EQ(!bulletObject, c.gone);
        if (auto* struck = obstacle->GetComponent<Struck>()) {
            ASSERT_EQ(static_cast<int>(struck->hits.size()), c.blows);
            EXPECT_EQ(struck->hits[0].damage, 1);
            EXPECT_EQ(struck->hits[0].action, HitAction::Hard);
        }
        if (!c.gone) {
            EXPECT_GT(bullet->transform()->position().z, 6.5f);
        }
        // A destroyed bullet never comes back to its pool.
        for (const Ref<Component>& free : PoolOf(ProjectileType::Bullet)->_elemets) EXPECT_TRUE(free);
        DestroyImmediate(obstacle);
        if (bulletObject) DestroyImmediate(bulletObject.get());
    }
}

class BulletOnEnemyTest : public WeaponsTest {
    std::string MoreObjects() override {
        return R"(, {"prefab": "prefabs/Enemy", "name": "Target", "transform": {"position": [0, 0, 6], "rotation": [0, 180, 0]}})";
    }
};

// A real standing enemy: the bullet reaches its chest bone (a trigger of the animated figure),
// which passes damage 1 on as a hard blow, and the bullet is gone.
TEST_F(BulletOnEnemyTest, ABulletOnABoneDealsOneHardBlowAndDisappears) {
    world.Step(5, kStep);
    auto* enemy = world.Find("Target")->GetComponent<Enemy>();
    RagdolledBone* chest = nullptr;
    for (RagdolledBone* bone : enemy->GetComponentsInChildren<RagdolledBone>())
        if (bone->gameObject()->name() == "Chest") chest = bone;
    ASSERT_NE(chest, nullptr);
    int blows = 0, damage = 0;
    struct Counter : Component {
        int* blows;
        int* damage;
        void On(RagdolledBone*, Vector3, int d, HitAction a) {
            ++*blows;
            *damage += a == HitAction::Hard ? d : 100;
        }
    };
    auto* counter = GameObject::Create("Counter")->AddComponent<Counter>();
    counter->blows = &blows;
    counter->damage = &damage;
    const std::vector<RagdolledBone*> bones = enemy->GetComponentsInChildren<RagdolledBone>();
    for (RagdolledBone* bone : bones) bone->HitBone.Subscribe(counter, &Counter::On);
    const int health = enemy->_health;

    const Vector3 from = chest->transform()->position() + Vector3(0, 0, -4);
    Ref<GameObject> bullet = Fire(ProjectileType::Bullet, from, kForward)->gameObject();
    world.StepSeconds(0.4, kStep);
    EXPECT_EQ(blows, 1);
    EXPECT_EQ(damage, 1) << "one hard blow";
    EXPECT_EQ(enemy->_health, health - 1);
    EXPECT_FALSE(bullet);
    for (RagdolledBone* bone : bones) bone->HitBone.Unsubscribe(counter, &Counter::On);
}

struct FlightCase {
    const char* what;
    ProjectileType type;
    double frame;  // real seconds per frame
};

// The levels play at time scale 1.5: a projectile flies 1.25 units a frame at 30 frames a second,
// past a whole bone between two steps, and 0.625 at 60, where it may overlap a bone in one step only.
constexpr float kLevelTimeScale = 1.5f;
const FlightCase kFlights[] = {{"knife30", ProjectileType::Knife, 1.0 / 30},
                               {"knife60", ProjectileType::Knife, 1.0 / 60},
                               {"axe30", ProjectileType::Axe, 1.0 / 30},
                               {"axe60", ProjectileType::Axe, 1.0 / 60},
                               {"bullet30", ProjectileType::Bullet, 1.0 / 30},
                               {"bullet60", ProjectileType::Bullet, 1.0 / 60}};

/// Whether the projectile ended as its kind ends on a hittable object: a bullet gone, a knife or an
/// axe stuck in `holder`.
void ExpectEndedOn(const FlightCase& c, const Ref<Projectile>& projectile, const Ref<GameObject>& flying,
                   const std::function<bool(Transform*)>& holder) {
    if (c.type == ProjectileType::Bullet) {
        EXPECT_FALSE(flying) << "a bullet is gone once it strikes";
        return;
    }
    ASSERT_TRUE(projectile);
    EXPECT_TRUE(static_cast<KnifeProjectile*>(projectile.get())->_isHited);
    EXPECT_TRUE(holder(projectile->transform()->parent())) << "stuck in what it struck";
}

class ThroughBoxTest : public WeaponsTest, public ::testing::WithParamInterface<FlightCase> {};

// A thin hittable box carried by a kinematic body, as a standing figure's bone is: struck once by
// every projectile that crosses it, wherever the crossing falls between two steps.
TEST_P(ThroughBoxTest, AProjectileStrikesAThinBoxItCrossesBetweenSteps) {
    const FlightCase& c = GetParam();
    Time::timeScale(kLevelTimeScale);
    const float perFrame = 25.0f * kLevelTimeScale * float(c.frame);
    for (int phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        GameObject* box = GameObject::Create("Plate");
        box->layer(6);
        box->transform()->position(kHigh + Vector3(0, 0, 8));
        box->transform()->localScale(Vector3(1, 1, 0.08f));
        box->AddComponent<Rigidbody>()->isKinematic(true);
        box->AddComponent<BoxCollider>()->isTrigger(true);
        auto* struck = box->AddComponent<Struck>();
        world.Step(1, c.frame);
        const Vector3 from = kHigh + Vector3(0, 0, perFrame * float(phase) / 8);
        Ref<Projectile> projectile = Fire(c.type, from, kForward);
        ASSERT_TRUE(projectile);
        Ref<GameObject> flying = projectile->gameObject();
        world.StepSeconds(0.6, c.frame);
        EXPECT_EQ(struck->hits.size(), 1u);
        ExpectEndedOn(c, projectile, flying, [box](Transform* t) { return t == box->transform(); });
        DestroyImmediate(box);
        if (flying) DestroyImmediate(flying.get());
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ThroughBoxTest, ::testing::ValuesIn(kFlights),
                         [](const ::testing::TestParamInfo<FlightCase>& info) { return std::string(info.param.what); });

class ThroughEnemyTest : public BulletOnEnemyTest,
                         public ::testing::WithParamInterface<std::tuple<FlightCase, int>> {};

// The same against a real standing figure: thrown at its chest from starts a third of a frame's
// flight apart, the projectile deals one blow to one of its bones.
TEST_P(ThroughEnemyTest, AProjectileStrikesAStandingFigureItFliesThrough) {
    const auto& [c, phase] = GetParam();
    Time::timeScale(kLevelTimeScale);
    world.Step(5, c.frame);
    auto* enemy = world.Find("Target")->GetComponent<Enemy>();
    RagdolledBone* chest = nullptr;
    for (RagdolledBone* bone : enemy->GetComponentsInChildren<RagdolledBone>())
        if (bone->gameObject()->name() == "Chest") chest = bone;
    ASSERT_NE(chest, nullptr);
    struct Counter : Component {
        int blows = 0;
        void On(RagdolledBone*, Vector3, int, HitAction) { ++blows; }
    };
    auto* counter = GameObject::Create("Counter")->AddComponent<Counter>();
    const std::vector<RagdolledBone*> bones = enemy->GetComponentsInChildren<RagdolledBone>();
    for (RagdolledBone* bone : bones) bone->HitBone.Subscribe(counter, &Counter::On);

    const float perFrame = 25.0f * kLevelTimeScale * float(c.frame);
    const Vector3 from = chest->transform()->position() + Vector3(0, 0, -4 + perFrame * float(phase) / 3);
    Ref<Projectile> projectile = Fire(c.type, from, kForward);
    ASSERT_TRUE(projectile);
    Ref<GameObject> flying = projectile->gameObject();
    world.StepSeconds(0.5, c.frame);
    EXPECT_EQ(counter->blows, 1);
    ExpectEndedOn(c, projectile, flying, [](Transform* t) { return t && t->GetComponent<RagdolledBone>(); });
    for (RagdolledBone* bone : bones) bone->HitBone.Unsubscribe(counter, &Counter::On);
}

INSTANTIATE_TEST_SUITE_P(Frames, ThroughEnemyTest, ::testing::Combine(::testing::ValuesIn(kFlights), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<FlightCase, int>>& info) {
                             return std::string(std::get<0>(info.param).what) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A knife sticks in what it hits, stays there with its blade at the set rotation, and goes with
// it; one that touches anything else just stops in the air.
TEST_F(ProjectileTest, AKnifeSticksInAHittableObjectAndGoesWithIt) {
    GameObject* prop = Obstacle(kHigh + Vector3(0, 0, 5), 8, true, "Crate");
    world.Step(1, kStep);
    Ref<Projectile> knife = Fire(ProjectileType::Knife, kHigh, kForward);
    auto* blade = dynamic_cast<KnifeProjectile*>(knife.get());
    ASSERT_NE(blade, nullptr);
    world.StepSeconds(0.5, kStep);
    EXPECT_TRUE(blade->_isHited);
    EXPECT_EQ(knife->transform()->parent(), prop->transform());
    EXPECT_EQ(prop->GetComponent<Struck>()->hits.size(), 1u);
    EXPECT_FALSE(knife->GetComponent<Rigidbody>());
    EXPECT_FALSE(knife->GetComponent<BoxCollider>());
    EXPECT_TRUE(Equal(blade->_knifeMesh->rotation(), Euler(blade->_hitRotation)));
    const Vector3 stuck = knife->transform()->position();
    world.StepSeconds(4.0, kStep);  // past its flight time: it stays, it never goes back
    EXPECT_TRUE(Equal(knife->transform()->position(), stuck));
    EXPECT_TRUE(knife->gameObject()->activeSelf());

    Destroy(prop);
    world.Step(1, kStep);
    EXPECT_FALSE(knife);

    GameObject* loose = Obstacle(kHigh + Vector3(0, 0, 5), 8, false, "Loose");
    world.Step(1, kStep);
    Ref<Projectile> stopped = Fire(ProjectileType::Knife, kHigh, kForward);
    world.StepSeconds(0.5, kStep);
    const Vector3 there = stopped->transform()->position();
    world.StepSeconds(5.0, kStep);
    EXPECT_TRUE(Equal(stopped->transform()->position(), there)) << "stopped, not back in the pool";
    EXPECT_EQ(stopped->transform()->parent(), nullptr);
    EXPECT_FALSE(dynamic_cast<KnifeProjectile*>(stopped.get())->_isHited);
    DestroyImmediate(loose);
}

class KnifeOnPropTest : public WeaponsTest {
    std::string MoreObjects() override {
        return R"(, {"prefab": "prefabs/Crate", "name": "Crate", "transform": {"position": [0, -20, 8]}})";
    }
};

// A real breakable crate: the knife's blow breaks it, and the knife that stuck in it goes with it.
TEST_F(KnifeOnPropTest, AKnifeInABreakablePropGoesWithIt) {
    world.Step(30, kStep);  // the crate settles on the street
    GameObject* crate = world.Find("Crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(crate->GetComponent<HitObject>(), nullptr);
    const Vector3 aim = crate->transform()->position() + Vector3(0, 0.3f, 0);
    Ref<Projectile> knife = Fire(ProjectileType::Knife, aim + Vector3(0, 0, -6), kForward);
    Ref<GameObject> prop = crate;
    ASSERT_TRUE(StepUntil([&] { return !knife || static_cast<KnifeProjectile*>(knife.get())->_isHited; }, 120));
    world.Step(2, kStep);
    EXPECT_FALSE(prop) << "broken by the knife's blow";
    EXPECT_FALSE(knife) << "gone with the crate it stuck in";
}

// A knife that expired comes out of its pool again at its start scale and spins again.
TEST_F(ProjectileTest, AReusedKnifeStartsAtItsStartScaleAndSpinsAgain) {
    ElementsPool* pool = PoolOf(ProjectileType::Knife);
    const size_t free = pool->_elemets.size();
    Projectile* knife = Fire(ProjectileType::Knife, kHigh, kForward);
    auto* blade = static_cast<KnifeProjectile*>(knife);
    StepUntil([&] { return !knife->gameObject()->activeSelf(); }, 2000);
    ASSERT_EQ(pool->_elemets.size(), free);
    EXPECT_TRUE(Equal(knife->transform()->localScale(), kZero));

    // The free list is first in, first out: the others are handed out before it again.
    Projectile* again = nullptr;
    for (size_t i = 0; i < free && again != knife; ++i) again = Fire(ProjectileType::Knife, kHigh, kForward);
    ASSERT_EQ(again, knife);
    EXPECT_TRUE(Equal(knife->transform()->localScale(), knife->_startScale));
    const Quaternion before = blade->_knifeMesh->localRotation();
    world.Step(3, kStep);
    const float turned = Angle(before, blade->_knifeMesh->localRotation());
    EXPECT_NEAR(turned, 800.0f * 3 * float(kStep) * Time::timeScale(), 2.0f) << "degrees";
}

}  // namespace
}  // namespace weapons_test
