// The attracting enemy (caught from afar, it charges and must be struck near) and the stationary
// enemy point (any tap strikes it).
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/enemies/EnemyVariants.h"
#include "game/frame/FlySettings.h"
#include "tests/game/enemies/EnemyFixture.h"

namespace enemy_test {
namespace {

using game::AttractingEnemy;
using game::EnemyPoint;

/// The fixture's scene with a variant prefab in place of the enemy, and a time controller for the
/// variants' slow motion.
template <class Variant>
class VariantFight : public EnemyFight {
protected:
    std::string Scene(const std::string& extra = "") override {
        std::string scene = EnemyFight::Scene(R"(, {"name": "Level", "components": [{"type": "TimeController"}]})" + extra);
        const std::string from = "\"prefabs/Enemy\"";
        scene.replace(scene.find(from), from.size(), std::string("\"prefabs/") + Prefab() + "\"");
        return scene;
    }
    static const char* Prefab();
    Variant& Self() const { return *dynamic_cast<Variant*>(enemy); }
    /// Puts the player `d` units in front of the enemy, wherever it is now.
    void PlayerAt(float d) {
        const Vector3 p = enemy->transform()->position();
        player->transform()->position({p.x, p.y, p.z - d});
    }
    /// The charge's target: the player's start, at the enemy's height.
    float ToTarget() const {
        const Vector3 p = enemy->transform()->position();
        return Distance(p, Vector3{0, p.y, -12});
    }
};

/// Counts an attracting enemy's EnemyHitedEvent.
class HitedCounter : public Component {
public:
    void OnHited() { ++count; }
    int count = 0;
};

template <>
const char* VariantFight<AttractingEnemy>::Prefab() { return "AttractingEnemy"; }
template <>
const char* VariantFight<EnemyPoint>::Prefab() { return "EnemyPoint"; }

using AttractingFight = VariantFight<AttractingEnemy>;
using PointFight = VariantFight<EnemyPoint>;

TEST_F(AttractingFight, HasTheGameDefaultsAndTheHandNeverTakesIt) {
    AttractingEnemy& e = Self();
    EXPECT_FLOAT_EQ(e._attractTimeScale, 0.2f);
    EXPECT_FLOAT_EQ(e._distanceToStartAttack, 10);
    EXPECT_FLOAT_EQ(e._distanceToStartSlowMotion, 10);
    EXPECT_FLOAT_EQ(e.DistanceToGetHit(), 7);
    EXPECT_FLOAT_EQ(e._attractAnimationKillDelay, 5);
    EXPECT_FLOAT_EQ(e._distanceToAttack, 5.5f);
    EXPECT_EQ(e.GetConnectAction(), game::InHandAction::None);
    EXPECT_EQ(e.GetHookConnectAction(), game::HookConnectAction::StartHit);
}

TEST_F(AttractingFight, ATapAnswersByDistanceAndWhetherItWasCaught) {
    struct Case {
        bool caught;
        float distance;
        ShootAction answer;
        bool blow;  // the tap on its bone starts the hand's blow
    };
    const Case cases[] = {{true, 8, ShootAction::None, false},
                          {true, 6, ShootAction::HitHand, true},
                          {false, 6.5f, ShootAction::HitHand, true},
                          {false, 8, ShootAction::ShootGrapple, false}};
    for (const Case& c : cases) {
        SetUp();  // a fresh scene per case
        SCOPED_TRACE(testing::Message() << (c.caught ? "caught" : "free") << " at " << c.distance);
        if (c.caught) {
            ASSERT_TRUE(enemy->TryConnectToHook(MakeHook({0, 3, -3})));
        }
        PlayerAt(c.distance);
        RagdolledBone* chest = Bone("Hips/Spine/Chest");
        EXPECT_EQ(chest->Click(chest->transform()->position()), c.answer);
        EXPECT_EQ(enemy->_IsHited, c.blow);
        Step(static_cast<int>(0.3 / kStep));  // the blow lands 0.2 game s after the tap
        EXPECT_EQ(enemy->IsAlive(), !c.blow);
        TearDown();
    }
}

TEST_F(AttractingFight, CaughtItStaysOffTheHookAndCharges) {
    const Vector3 scale = enemy->transform()->localScale();
    enemy->Activate();  // walking at the player when the hook catches it
    Step(5);
    ASSERT_TRUE(enemy->TryConnectToHook(MakeHook({0, 3, -3})));
    EXPECT_TRUE(enemy->IsConnected());
    EXPECT_EQ(enemy->transform()->parent(), nullptr) << "not carried by the hook";
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"enemy connected connected", "channel connect connected"}));
    Step();
    EXPECT_FALSE(enemy->_bodyCollider);
    EXPECT_TRUE(Equal(enemy->transform()->localScale(), scale)) << "it does not grow";
    EXPECT_NE(enemy->_animator->GetCurrentStateName(0), "Caught");

    // The attack and the slow motion start together, 10 units from the target point.
    const float before = Time::timeScale();
    ASSERT_LT(StepUntil([&] { return enemy->_IsAttacking; }), 200);
    // Seen at the end of a frame: the charge has taken one more step since it crossed 10.
    const float step = 20 * before * kStep;
    EXPECT_LT(ToTarget(), 10);
    EXPECT_GT(ToTarget(), 10 - 2 * step);
    EXPECT_LT(Time::timeScale(), before);
    EXPECT_FALSE(enemy->TryConnectToHook(MakeHook({0, 3, -3}))) << "the hook is refused once it attacks";
    Step(10);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
    EXPECT_EQ(enemy->_animator->GetCurrentStateName(0), "Charge");

    // It stops 5.5 short of the target, and stays.
    ASSERT_LT(StepUntil([&] { return ToTarget() < 5.5f; }), 400);
    const Vector3 stoppedAt = enemy->transform()->position();
    EXPECT_GT(ToTarget(), 5.5f - 20 * 0.2f * kStep - 1e-3f);
    Step(20);
    EXPECT_TRUE(Equal(enemy->transform()->position(), stoppedAt));
}

TEST_F(AttractingFight, OnlyAStruckAttackerSparesThePlayerWhenItsDelayRunsOut) {
    for (bool struck : {false, true}) {
        SetUp();
        SCOPED_TRACE(struck ? "struck" : "not struck");
        Self()._attractAnimationKillDelay = 0.5f;
        enemy->_killOnConnect = false;  // the blow lands but does not end it
        ASSERT_TRUE(enemy->TryConnectToHook(MakeHook({0, 3, -3})));
        ASSERT_LT(StepUntil([&] { return enemy->_IsAttacking; }), 200);
        if (struck) {
            PlayerAt(6);
            enemy->OnCkilck(kZero, Bone("Hips"));
            EXPECT_FLOAT_EQ(Time::timeScale(), game::FlySettings::DefalutTimeScale()) << "normal speed at once";
        }
        StepUntil([&] { return !player->Alive(); }, 300);
        EXPECT_EQ(player->Alive(), struck);
        EXPECT_TRUE(enemy->IsAlive());
        TearDown();
    }
}

TEST_F(AttractingFight, AStruckEnemyOnlyLogsFurtherTaps) {
    auto* counter = GameObject::Create("Counter")->AddComponent<HitedCounter>();
    Self().EnemyHitedEvent.Subscribe(counter, &HitedCounter::OnHited);
    enemy->_killOnConnect = false;
    PlayerAt(5);
    enemy->OnCkilck(kZero, Bone("Hips"));
    EXPECT_EQ(counter->count, 1);
    const size_t effects = Effects().size();
    enemy->OnCkilck(kZero, Bone("Hips"));
    Step(static_cast<int>(0.5 / kStep));
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(Log::Count(LogLevel::Info, "hited"), 1);
    EXPECT_EQ(Effects().size(), effects + 1) << "one blow, one bounce";
    EXPECT_EQ(Bone("Hips")->Click(kZero), ShootAction::None);
}

TEST_F(PointFight, NeverTappedItKillsThePlayerAndLaterTapsDoNothing) {
    const float activated = Time::time();
    enemy->Activate();
    EXPECT_TRUE(enemy->_IsAttacking) << "no approach";
    const Vector3 stood = enemy->transform()->position();
    StepUntil([&] { return !player->Alive(); });
    EXPECT_NEAR(Time::time() - activated, enemy->_animationKillDelay, 0.04);
    EXPECT_TRUE(Equal(enemy->transform()->position(), stood));
    EXPECT_EQ(enemy->_animator->GetCurrentStateName(0), "Ready") << "holds its wound-up fist";

    const size_t effects = Effects().size();
    game::InputHandlers::Click({10, 10, 0});
    enemy->OnCkilck(kZero, Bone("Hips"));
    Step(static_cast<int>(0.5 / kStep));
    EXPECT_TRUE(enemy->IsAlive());
    EXPECT_EQ(Effects().size(), effects);
}

TEST_F(PointFight, TheFirstTapAnywhereStrikesItsChestOnce) {
    EXPECT_EQ(enemy->GetClickAction(), ShootAction::HitHand);
    enemy->_killOnConnect = false;  // so that a second blow would show
    enemy->Activate();
    const size_t effects = Effects().size();
    game::InputHandlers::Click({10, 10, 0});
    game::InputHandlers::Click({500, 10, 0});
    Step(static_cast<int>(0.3 / kStep));
    const std::vector<game::BounceEffect*> shown = Effects();
    ASSERT_EQ(shown.size(), effects + 1) << "the second tap anywhere is not heard";
    EXPECT_EQ(enemy->transform()->Find("Armature/Hips/Spine/Chest")->GetComponent<RagdolledBone>(),
              dynamic_cast<EnemyPoint*>(enemy)->_boneToKill.get());
    // A tap on one of its bones is still a blow of its own.
    enemy->OnCkilck(kZero, Bone("Hips"));
    Step(static_cast<int>(0.3 / kStep));
    EXPECT_EQ(Effects().size(), effects + 2);
}

TEST_F(PointFight, ATapAnywhereEndsItWhenItIsKilledOnConnect) {
    enemy->Activate();
    game::InputHandlers::Click({10, 10, 0});
    Step(static_cast<int>(0.3 / kStep));
    EXPECT_FALSE(enemy->IsAlive());
    Step(static_cast<int>(1.0 / kStep));
    EXPECT_TRUE(player->Alive());
}

}  // namespace
}  // namespace enemy_test
