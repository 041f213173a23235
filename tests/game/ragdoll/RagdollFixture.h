#pragma once
// A humanoid figure with the ragdoll switch, on a ground box: every bone carries a RagdolledBone
// and none has an enemy, as on the player's body. Frames are 0.02 s at time scale 1, so each frame
// runs exactly one physics step.
#include <gtest/gtest.h>

#include <string>
#include <typeindex>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"
#include "tests/support/TestWorld.h"

namespace ragdoll_test {

using namespace engine;
using game::RagdollController;
using game::RagdolledBone;

constexpr double kStep = 0.02;  // one physics step per frame
// The standing body's layer. It must not meet the bone layer: the character controller's capsule
// would push its own ragdoll apart and stand on its own bones.
constexpr int kBodyLayer = 12;
constexpr int kBoneLayer = 6;

/// Hears a controller's events and, like the enemy, keeps the animator it is handed.
class Listener : public Component {
public:
    void Watch(RagdollController& c) {
        c.OnActivateRagdoll.Subscribe(this, &Listener::Activated);
        c.OnDeactivateRagdoll.Subscribe(this, &Listener::Deactivated);
        c.OnAnimate.Subscribe(this, &Listener::Animated);
        c.AnimatorEnableEvent.Subscribe(this, &Listener::AnimatorEnabled);
    }
    void Activated() { ++activated; }
    void Deactivated() {
        ++deactivated;
        deactivatedAtStep = Steps();
    }
    void Animated(float time) { animateTimes.push_back(time); }
    void AnimatorEnabled(Animator* a) {
        animators.push_back(a);
        enabledAtStep = Steps();
    }
    static int Steps() { return World::Current().System<PhysicsWorld>().stepCount(); }

    int activated = 0;
    int deactivated = 0;
    int deactivatedAtStep = -1;
    int enabledAtStep = -1;
    std::vector<float> animateTimes;
    std::vector<Ref<Animator>> animators;
};

class RagdollFigure : public ::testing::Test {
protected:
    void SetUp() override {
        Time::timeScale(1.0f);
        tw.world().NewScene("ragdoll");
        tw.world().System<PhysicsWorld>().IgnoreLayerCollision(kBodyLayer, kBoneLayer, true);
        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->position({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size({40, 1, 40});

        std::string error;
        auto* prefab =
            dynamic_cast<GameObject*>(Assets::Load("prefabs/Figure", std::type_index(typeid(GameObject)), error));
        ASSERT_TRUE(prefab) << error;
        figure = Instantiate(prefab, Vector3(0, 0, 0), kIdentity);
        ASSERT_TRUE(figure);
        figure->layer(kBodyLayer);
        // The standing body's collider is the enemy's to switch; a bare body has it off.
        figure->GetComponent<CapsuleCollider>()->enabled(false);
        for (Rigidbody* rb : figure->GetComponentsInChildren<Rigidbody>())
            bones.push_back(rb->gameObject()->AddComponent<RagdolledBone>());
        hips = figure->transform()->Find("Armature/Hips")->GetComponent<Rigidbody>();
        chest = figure->transform()->Find("Armature/Hips/Spine/Chest")->GetComponent<Rigidbody>();
        ASSERT_TRUE(hips && chest);

        controller = figure->AddComponent<RagdollController>();
        controller->_boneToUp = hips;
        controller->_boneForPush = chest;
        controller->_hips = hips;
        controller->_armature = figure->transform()->Find("Armature");
        controller->_characterController = figure->GetComponent<CharacterController>();
        controller->_rootTransform = figure->transform();
        listener = GameObject::Create("Listener")->AddComponent<Listener>();
        listener->Watch(*controller);
        Step();  // starts
    }

    void Step(int frames = 1) { tw.Step(frames, kStep); }
    /// Frames until the stand-up has ended (Ragdolled false), at most `limit`; the frames taken.
    int StepUntilStanding(int limit = 400) {
        int frames = 0;
        while (controller->Ragdolled() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }
    /// Switched on, shoved over and left to come to rest on the ground.
    void KnockDown(Vector3 shove = Vector3(0, 0, 20)) {
        controller->ActivateRagdoll();
        controller->PushRagdoll(shove);
        Step(100);
    }
    Animator* OwnAnimator() const {
        for (Animator* a : figure->GetComponents<Animator>())
            if (!World::Current().IsDestroyPending(a)) return a;
        return nullptr;
    }

    testing_support::TestWorld tw;
    GameObject* figure = nullptr;
    RagdollController* controller = nullptr;
    Listener* listener = nullptr;
    Rigidbody* hips = nullptr;
    Rigidbody* chest = nullptr;
    std::vector<RagdolledBone*> bones;
};

}  // namespace ragdoll_test
