// What a prop does when it touches an enemy's bones: lying, it waits for a body to fall into it;
// thrown, it strikes the first bone it meets and breaks on it.
#include <vector>

#include "engine/physics/CharacterController.h"
#include "tests/game/weapons/PropsFixture.h"

namespace props_test {
namespace {

struct Blow {
    RagdolledBone* bone;
    Vector3 from;
    int damage;
    HitAction action;
};

/// Writes down every blow that reaches the enemy's bones.
class BlowRecorder : public Component {
public:
    void Watch(Enemy* enemy) {
        for (RagdolledBone* bone : enemy->GetComponentsInChildren<RagdolledBone>())
            bone->HitBone.Subscribe(this, &BlowRecorder::OnHit);
    }
    void OnHit(RagdolledBone* bone, Vector3 from, int damage, HitAction action) {
        blows.push_back({bone, from, damage, action});
    }
    /// The blows a prop of damage 1 dealt: Simple, 1 x the bone's multiplier.
    std::vector<Blow> FromProps() const {
        std::vector<Blow> out;
        for (const Blow& b : blows)
            if (b.action == HitAction::Simple && b.damage == b.bone->HitDamage()) out.push_back(b);
        return out;
    }
    std::vector<Blow> blows;
};

class PropContacts : public Props {
protected:
    std::string Objects() override { return PlaceEnemy("Enemy", {0, 0, 0}) + Place("Crate", "Crate", {3, 0, 0}); }
    void SetUp() override {
        Props::SetUp();
        Step(30);  // the enemy has wired its bones; the crate lies still
        enemy = FindEnemy("Enemy");
        crate = Prop("Crate");
        ASSERT_TRUE(enemy && crate);
        recorder = GameObject::Create("Recorder")->AddComponent<BlowRecorder>();
        recorder->Watch(enemy);
    }
    /// Hands the crate to a hook at `at` and lets it go from there with `diraction` (a throw).
    void ThrowFrom(Vector3 at, Vector3 diraction) {
        Catch(crate, at);
        crate->transform()->position(at);
        Step();
        crate->ShootDiraction(diraction, 1, 0);
    }
    void Ragdoll() {
        enemy->RagdollController()->ActivateRagdoll();
        Step(60);  // fallen and lying
        ASSERT_TRUE(Bone(enemy, "Hips")->Ragdolled());
    }
    /// The struck bone is the enemy's and the blow came from the crate, close to where it broke.
    void ExpectStruckByTheCrate(Vector3 brokeNear) {
        std::vector<Blow> blows = recorder->FromProps();
        ASSERT_FALSE(blows.empty());
        EXPECT_EQ(blows[0].bone->Enemy(), enemy);
        EXPECT_LT(Distance(blows[0].from, brokeNear), 1.5f);
    }

    Enemy* enemy = nullptr;
    HitObject* crate = nullptr;
    BlowRecorder* recorder = nullptr;
};

TEST_F(PropContacts, AThrownPropStrikesAStandingEnemysBoneAndBreaks) {
    Ref<GameObject> object = crate->gameObject();
    ThrowFrom({0, 1.1f, -2}, {0, 0, 1});  // 10 units/s at the hips
    ASSERT_TRUE(StepUntil([&] { return !object || crate->IsDestroyed(); }, 30));
    ExpectStruckByTheCrate({0, 1.1f, -0.3f});
    Step();
    EXPECT_FALSE(object);
    EXPECT_TRUE(enemy->RagdollController()->Ragdolled());  // a hitable enemy falls to a simple blow
    EXPECT_LT(enemy->_health, 5);
}

TEST_F(PropContacts, AThrownPropStrikesARagdolledBoneAndBreaks) {
    Ragdoll();
    const Vector3 chest = Bone(enemy, "Hips/Spine/Chest")->transform()->position();
    recorder->blows.clear();
    Ref<GameObject> object = crate->gameObject();
    ThrowFrom(chest + Vector3{0, 1.2f, 0}, kZero);  // let go above the lying body
    ASSERT_TRUE(StepUntil([&] { return !object || crate->IsDestroyed(); }, 60));
    ExpectStruckByTheCrate(chest);
    // The lying body's own bone strikes itself hard on the prop: an enemy down dies of a crate.
    EXPECT_FALSE(enemy->IsAlive());
}

TEST_F(PropContacts, ALyingPropIgnoresStandingBonesAndBreaksOnAFallingBody) {
    // The walking capsule and its controller would push the crate away; the bones alone stay.
    enemy->_bodyCollider->enabled(false);
    enemy->GetComponent<CharacterController>()->enabled(false);
    // Round the left knee: the shin's trigger stays inside the crate while it lies there.
    Transform* knee = Bone(enemy, "Hips/LeftThigh/LeftShin")->transform();
    const Vector3 at{knee->position().x, 0, knee->position().z};
    Ref<GameObject> object = crate->gameObject();
    crate->GetComponent<Rigidbody>()->MovePosition(at);
    Step(20);
    ASSERT_TRUE(object) << "broken by a standing bone";
    ASSERT_LT(Distance(crate->transform()->position(), at), 0.05f);
    Collider* box = crate->GetComponent<Collider>();
    ASSERT_TRUE(Equal(box->ClosestPoint(knee->position()), knee->position())) << "the knee is in the crate";
    EXPECT_FALSE(crate->IsDestroyed());
    EXPECT_TRUE(recorder->blows.empty());

    enemy->RagdollController()->ActivateRagdoll();
    ASSERT_TRUE(StepUntil([&] { return !object || crate->IsDestroyed(); }, 120));
    ExpectStruckByTheCrate(at + Vector3{0, 0.35f, 0});
}

}  // namespace
}  // namespace props_test
