// Props on the hook and in the hand: the catch, the drop, and a crate taken and thrown by the
// real hand with two taps.
#include <cmath>

#include "tests/game/player/FightFixture.h"
#include "tests/game/weapons/PropsFixture.h"

namespace props_test {
namespace {

class PropHold : public Props {
protected:
    // The crate with the divider set as a scene would: from 1 to 0.4 on the hook.
    std::string Objects() override {
        return R"(, {"prefab": "prefabs/Crate", "name": "Crate",
                     "overrides": {".": {"components": {"HitObject": {"_scaleDivider": 2.5}}}}})";
    }
    void SetUp() override {
        Props::SetUp();
        Step(30);
        crate = Prop("Crate");
        body = crate->GetComponent<Rigidbody>();
        ASSERT_TRUE(crate && body);
    }
    HitObject* crate = nullptr;
    Rigidbody* body = nullptr;
};

TEST_F(PropHold, TheHookCarriesACaughtPropGrowingItOnLayer8) {
    game::Hook* hook = MakeHook({0, 2, -5});
    ASSERT_TRUE(crate->TryConnectToHook(hook));
    EXPECT_TRUE(crate->IsConnected());
    EXPECT_TRUE(crate->IsCalm());
    EXPECT_EQ(crate->transform()->parent(), hook->transform());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    EXPECT_EQ(crate->gameObject()->layer(), 8);
    // From 1 towards 0.4, at 6 per game second along the scale
    // vector, the first step taken at once.
    const float perFrame = 6.0f * 0.02f / std::sqrt(3.0f);
    EXPECT_NEAR(crate->transform()->localScale().x, 1.0f - perFrame, 1e-4f);
    Step();
    EXPECT_NEAR(crate->transform()->localScale().x, 1.0f - 2 * perFrame, 1e-4f);
    Step(10);
    EXPECT_NEAR(crate->transform()->localScale().x, 0.4f, 1e-4f);
    // It travels with the hook.
    hook->transform()->position({0, 3, -5});
    Step();
    EXPECT_NEAR(crate->transform()->position().y, 1.0f, 1e-3f);

    // A prop is thrown, never shot at a point.
    crate->ShootPoint({0, 0, 10});
    EXPECT_EQ(Log::Errors("ShootPoint"), 1);
    EXPECT_TRUE(crate->IsConnected());
}

TEST_F(PropHold, APropThatIsNotConnectableRefusesTheHookAndStaysAsItWas) {
    // The field as a scene would set it.
    ASSERT_TRUE(tw.LoadJson(R"({"name": "Fixed", "objects": [
        {"name": "Level", "components": [{"type": "TransformControll"}]},
        {"prefab": "prefabs/Crate", "name": "Fixed",
         "overrides": {".": {"components": {"HitObject": {"_isConnectable": false}}}}}]})"))
        << Log::Lines().back().text;
    Step();
    HitObject* fixed = Prop("Fixed");
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->IsConnectable());
    EXPECT_FALSE(fixed->TryConnectToHook(MakeHook({0, 2, -5})));
    EXPECT_FALSE(fixed->IsConnected());
    EXPECT_EQ(fixed->transform()->parent(), nullptr);
    EXPECT_EQ(fixed->gameObject()->layer(), 0);
    EXPECT_FALSE(fixed->GetComponent<Rigidbody>()->isKinematic());
}

TEST_F(PropHold, DropLetsAHeldPropGoWithOnlyTheUpwardPushAndMakesItAThrownOne) {
    Catch(crate, {0, 2, -5});
    Step(15);
    crate->Drop(true);
    EXPECT_FALSE(crate->IsConnected());
    EXPECT_TRUE(crate->IsDroped());
    EXPECT_FALSE(crate->IsCalm());
    EXPECT_EQ(crate->transform()->parent(), nullptr);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    Step();
    // 200 x 0.1 = 20 upwards for one 0.02 s step on 0.4 kg, against gravity.
    const Vector3 v = body->velocity();
    EXPECT_NEAR(v.y, (20.0f / 0.4f - 9.81f) * 0.02f, 1e-3f);
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
    // Back to its own size as it falls.
    Step(20);
    EXPECT_NEAR(crate->transform()->localScale().x, 1.0f, 1e-4f);
}

// The real hand: a tap on the crate hooks it, it is pulled into the hand, and the next tap
// throws it along that tap's ray.
class PropInHand : public fight_test::FightTest {
protected:
    std::string ExtraObjects() override {
        return R"(,
            {"name": "Tweens", "components": [{"type": "TransformControll"}]},
            {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"prefab": "prefabs/Crate", "name": "Crate", "transform": {"position": [0.5, 0, 6]}})";
    }
};

TEST_F(PropInHand, ATapHooksACrateIntoTheHandAndTheNextThrowsItAlongItsRay) {
    world.Step(30, fight_test::kStep);
    auto* crate = world.Find("Crate")->GetComponent<HitObject>();
    auto* body = crate->GetComponent<Rigidbody>();
    OpenFight();

    TapAt(crate->transform()->position() + Vector3{0, 0.35f, 0});
    ASSERT_TRUE(StepUntil([&] { return crate->IsConnected(); }, 120));
    ASSERT_TRUE(StepUntil([&] { return hand->IsConnected() && hand->_IsAvilableShoot; }, 600));
    EXPECT_EQ(hand->InHandObject(), static_cast<game::IInHandObject*>(crate));
    EXPECT_LT(Distance(crate->transform()->position(), hand->transform()->position()), 1e-4f);

    // Thrown towards a point ahead and to the right: (d x 2 + 0.1 up) x 200 for one step on 0.4 kg.
    const Vector3 aim{3, 1.6f, 20};
    const Vector3 d = Normalize(aim - Camera::main()->transform()->position());
    world.StepSeconds(0.3, fight_test::kStep);  // clear of the fight's tap interval
    TapAt(aim);
    ASSERT_TRUE(StepUntil([&] { return !crate->IsCalm(); }, 120));
    EXPECT_FALSE(hand->IsConnected());
    EXPECT_EQ(crate->transform()->parent(), nullptr);
    world.Step(1, fight_test::kStep);
    const Vector3 v = body->velocity();
    const float perStep = 200.0f * Time::fixedDeltaTime() / 0.4f;
    EXPECT_NEAR(v.x, d.x * 2 * perStep, 0.3f);
    EXPECT_NEAR(v.z, d.z * 2 * perStep, 0.3f);
    EXPECT_GT(v.y, 0.0f);
}

}  // namespace
}  // namespace props_test
