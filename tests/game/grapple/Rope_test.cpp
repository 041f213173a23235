// The rope's laying rules: spacing, the per-frame limit, candidates beyond the hook, the slide back
// onto the line, the taut rope on arrival, and a new shot while the rope still pays out.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"
#include "game/frame/Pool.h"
#include "game/grapple/Hook.h"
#include "game/grapple/Rope.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

constexpr const char* kScene = R"({"name": "Rope", "objects": [
    {"name": "Level", "components": [{"type": "TimeController"}]},
    {"name": "RopeStart", "id": "start", "components": [{"type": "RopePoint", "_end": true}]},
    {"name": "Hook", "id": "hook", "components": [{"type": "Hook"}, {"type": "RopePoint", "_end": true}]},
    {"name": "Rope", "id": "rope", "components": [
        {"type": "LineRenderer"},
        {"type": "ElementsPool", "_elementsPrefab": "prefabs/RopePoint", "_startSize": 30},
        {"type": "Rope", "_startTransfrom": "#start", "_endTransfrom": "#hook", "_lineRenderer": "#rope",
         "_hook": "#hook"}]}]})";

class RopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(kScene));
        world.Step(2, 0.02);
        engine::Time::timeScale(1.0f);
        rope = world.Find("Rope")->GetComponent<Rope>();
        pool = world.Find("Rope")->GetComponent<ElementsPool>();
        hook = world.Find("Hook")->GetComponent<Hook>();
    }
    void HookAt(Vector3 p) { hook->transform()->position(p); }
    size_t Laid() const { return rope->RopePoints().size() - 1; }  // the start point is always first
    Vector3 PointAt(size_t i) const { return rope->RopePoints()[i]->transform()->position(); }

    testing_support::TestWorld world;
    Rope* rope = nullptr;
    ElementsPool* pool = nullptr;
    Hook* hook = nullptr;
};

TEST_F(RopeTest, NothingIsDrawnBeforeTheFirstShot) {
    world.Step(3, 0.02);
    EXPECT_TRUE(rope->RopePoints().empty());
    EXPECT_EQ(rope->_lineRenderer->positionCount(), 0);
}

TEST_F(RopeTest, APointIsLaidOnceTheHookIsFourUnitsOutExactlyOnTheLine) {
    HookAt({0, 0, 3.9f});
    rope->OnShoot();
    EXPECT_EQ(Laid(), 0u);
    HookAt({0, 0, 4.0f});
    world.Step(1, 0.02);
    ASSERT_EQ(Laid(), 1u);
    EXPECT_TRUE(engine::Equal(PointAt(1), Vector3(0, 0, 4)));
    EXPECT_EQ(rope->RopePoints()[1]->transform()->parent(), rope->transform());
    // Drawn through the start, the laid point, then the hook.
    world.Step(1, 0.02);
    EXPECT_EQ(rope->_lineRenderer->positionCount(), 3);
}

TEST_F(RopeTest, AHookThatJumpsFarGetsAtMostTwentyPointsAFrame) {
    rope->OnShoot();
    HookAt({0, 0, 100});
    world.Step(1, 0.02);
    EXPECT_EQ(Laid(), 20u);
    world.Step(1, 0.02);
    EXPECT_EQ(Laid(), 25u);  // 4, 8, ... 100: the rest on the next frame
    EXPECT_TRUE(engine::Equal(PointAt(25), Vector3(0, 0, 100)));
}

TEST_F(RopeTest, ACandidateBeyondTheHookGoesBackToThePoolAndEndsTheFrame) {
    rope->OnShoot();
    HookAt({0, 0, 8.5f});
    world.Step(1, 0.02);
    ASSERT_EQ(Laid(), 2u);
    const size_t freeBefore = pool->_elemets.size();
    // 4.1 units from the last point, but only 9.4 from the start: the next point (at 12) lies beyond.
    HookAt({4, 0, 8.5f});
    world.Step(1, 0.02);
    EXPECT_EQ(Laid(), 2u);
    EXPECT_EQ(pool->_elemets.size(), freeBefore);
}

TEST_F(RopeTest, PointsFollowTheWaveAndSlideBackFasterAsTheyAge) {
    rope->_segmentMultiplier = {0.5f, 0, 0};
    rope->OnShoot();
    HookAt({0, 0, 5});
    world.Step(1, 0.02);
    ASSERT_EQ(Laid(), 1u);
    // Laid at 2 × 0.5 × sin(4 / 2) to the side; at age 0 it does not move on its first step.
    EXPECT_NEAR(PointAt(1).x, std::sin(2.0f), 1e-3f);
    std::vector<float> offsets;
    for (int i = 0; i < 4; ++i) {
        world.Step(1, 0.02);
        offsets.push_back(PointAt(1).x);
    }
    EXPECT_LT(offsets[0], std::sin(2.0f));
    EXPECT_GT(std::sin(2.0f) - offsets[0], 0.0f);
    EXPECT_GT(offsets[0] - offsets[1], 0.0f);
    EXPECT_LT(offsets.back(), offsets[0]);
    for (int i = 0; i < 20; ++i) world.Step(1, 0.02);
    EXPECT_NEAR(PointAt(1).x, 0.0f, 1e-4f);  // straight in the end, never past the line
    EXPECT_GE(PointAt(1).x, 0.0f);
}

TEST_F(RopeTest, ArrivalPutsEveryPooledPointBackAndLeavesTheTwoEnds) {
    const size_t freeAtRest = pool->_elemets.size();
    rope->OnShoot();
    HookAt({0, 0, 30});
    world.Step(1, 0.02);
    ASSERT_EQ(Laid(), 7u);
    hook->HookAssigned.Raise();
    ASSERT_EQ(rope->RopePoints().size(), 2u);
    EXPECT_EQ(rope->RopePoints()[0]->gameObject()->name(), "RopeStart");
    EXPECT_EQ(rope->RopePoints()[1]->gameObject(), hook->gameObject());
    EXPECT_EQ(pool->_elemets.size(), freeAtRest);
    world.Step(3, 0.02);
    EXPECT_EQ(Laid(), 1u);  // paying out has stopped
    ASSERT_EQ(rope->_lineRenderer->positionCount(), 3);
    EXPECT_EQ(rope->_lineRenderer->GetPosition(1), rope->_lineRenderer->GetPosition(2));
}

TEST_F(RopeTest, AShotWhileTheRopePaysOutStartsItOver) {
    const size_t freeAtRest = pool->_elemets.size();
    rope->OnShoot();
    HookAt({0, 0, 12});
    world.Step(1, 0.02);
    ASSERT_EQ(Laid(), 3u);
    HookAt({0, 0, 2});
    hook->HookShootEvent.Raise();
    EXPECT_EQ(Laid(), 0u);
    EXPECT_EQ(pool->_elemets.size(), freeAtRest);
    HookAt({0, 0, 9});
    world.Step(1, 0.02);
    ASSERT_EQ(Laid(), 2u);  // one rope, spaced from the start again
    EXPECT_TRUE(engine::Equal(PointAt(1), Vector3(0, 0, 4)));
}

}  // namespace
