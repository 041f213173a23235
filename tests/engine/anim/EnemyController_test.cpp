/*
 * Loads the Enemy animator controller from the assets and plays it on a hierarchy of empty nodes,
 * checking which state layers 0 and 1 reach. Each test sets parameters, steps the test world so
 * the animator can react, and then reads state names through Base and Upper. State carries over
 * from one step to the next inside a test, so the order of parameter changes and steps is part of
 * what is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// The figure's controller as the enemies drive it, on a bare hierarchy made from its own paths.
class EnemyController : public ::testing::Test {
protected:
    void SetUp() override {
        tw.world().NewScene("enemy");
        std::string error;
        controller.reset(AnimatorController::LoadFile(std::string(TETHERLINE_ASSETS) + "/animators/Enemy.json", error));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // controller or animator.
        ASSERT_TRUE(controller) << error;
        root = GameObject::Create("Enemy");
        for (const AnimationBinding& b : controller->bindings) testing_support::MakePath(root->transform(), b.path);
        animator = root->AddComponent<Animator>();
        animator->runtimeAnimatorController(controller.get());
    }
    std::string Base() { return animator->GetCurrentStateName(0); }
    std::string Upper() { return animator->GetCurrentStateName(1); }

    testing_support::TestWorld tw;
    std::unique_ptr<AnimatorController> controller;
    GameObject* root = nullptr;
    Animator* animator = nullptr;
};

TEST_F(EnemyController, DefinesTheParametersTheEnemiesSetWithTwoLayers) {
    using T = AnimatorControllerParameterType;
    const std::pair<const char*, T> expected[] = {{"Move", T::Bool},     {"IdleNum", T::Int},   {"Attack", T::Trigger},
                                                  {"Grap", T::Trigger},  {"Connected", T::Bool}, {"AttackAttract", T::Trigger}};
    for (auto& [name, type] : expected) {
        int i = controller->FindParameter(name);
        // Must be fatal: a negative index would be used to read the parameters on the next line.
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(controller->parameters[i].type, type) << name;
    }
    EXPECT_GE(animator->layerCount(), 2);
    // The state holds an index into the controller's clips, not the clip itself.
    int attack = controller->layers[0].states[controller->FindState(0, "Attack")].clip;
    EXPECT_NEAR(controller->clips[attack].length, 1.0f, 0.2f);
}

TEST_F(EnemyController, IdlesWalksAttacksAndReturns) {
    animator->SetInteger("IdleNum", 1);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Base(), "Idle1");
    animator->SetBool("Move", true);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Base(), "Walk");
    animator->SetTrigger("Attack");
    tw.Step();
    EXPECT_EQ(Base(), "Attack");
    EXPECT_EQ(Upper(), "Attack");
    EXPECT_FALSE(animator->GetTrigger("Attack"));
    // Outlasts the attack clip, whose length the test above holds between 0.8 and 1.2 seconds.
    tw.StepSeconds(1.3);
    EXPECT_EQ(Base(), "Walk");
    EXPECT_EQ(Upper(), "Empty");
    animator->SetBool("Move", false);
    tw.StepSeconds(0.5);
    EXPECT_EQ(Base(), "Idle1");
    EXPECT_EQ(Log::Errors(), 0);
}

TEST_F(EnemyController, CaughtThenHeldAndChargingIgnoresAttack) {
    animator->SetBool("Move", true);
    tw.StepSeconds(0.3);
    animator->SetTrigger("Grap");
    tw.Step();
    EXPECT_EQ(Base(), "Caught");
    animator->SetBool("Connected", true);
    tw.StepSeconds(0.4);
    EXPECT_EQ(Base(), "Held");
    tw.StepSeconds(0.4);
    EXPECT_EQ(Base(), "Held");  // a held enemy stays held, without re-entering

    // Without this the second half would begin in Held, with Connected still true.
    animator->Rebind();
    animator->SetTrigger("AttackAttract");
    animator->SetTrigger("Attack");  // an attracted enemy's attack starts with its charge
    tw.StepSeconds(1.0);
    EXPECT_EQ(Base(), "Charge");
    EXPECT_EQ(Upper(), "Charge");
}

}  // namespace
