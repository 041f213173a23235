// A real pooled bullet on a real crate: it breaks the crate lying in the street, and leaves the
// one hanging on the hook whole.
#include "game/weapons/HitObject.h"
#include "tests/game/weapons/WeaponsFixture.h"

namespace weapons_test {
namespace {

class BulletOnPropTest : public WeaponsTest {
    std::string MoreObjects() override {
        return R"(, {"prefab": "prefabs/Crate", "name": "Lying", "transform": {"position": [0, -20, 8]}},
                   {"prefab": "prefabs/Crate", "name": "Caught", "transform": {"position": [4, -20, 8]}})";
    }
};

TEST_F(BulletOnPropTest, ABulletBreaksALyingPropButNotOneOnTheHook) {
    world.Step(30, kStep);  // the crates settle on the street
    auto* lying = world.Find("Lying")->GetComponent<HitObject>();
    auto* caught = world.Find("Caught")->GetComponent<HitObject>();
    ASSERT_TRUE(lying && caught);
    ASSERT_TRUE(caught->TryConnectToHook(hook));
    world.Step(20, kStep);  // grown down to its size on the hook, hanging there

    Ref<GameObject> lyingObject = lying->gameObject(), caughtObject = caught->gameObject();
    for (HitObject* crate : {lying, caught}) {
        SCOPED_TRACE(crate->gameObject()->name());
        const Vector3 aim = crate->transform()->TransformPoint(Vector3(0, 0.35f, 0));
        Ref<Projectile> bullet = Fire(ProjectileType::Bullet, aim + Vector3(0, 0, 3), -kForward);
        world.StepSeconds(0.4, kStep);  // 10 units of flight at 25 units/s, unless something ends it
        EXPECT_FALSE(bullet) << "gone on the crate, not flying on past it";
    }
    EXPECT_FALSE(lyingObject) << "broken where it lay";
    ASSERT_TRUE(caughtObject);
    EXPECT_FALSE(caught->IsDestroyed());
    EXPECT_TRUE(caught->IsConnected());
}

}  // namespace
}  // namespace weapons_test
