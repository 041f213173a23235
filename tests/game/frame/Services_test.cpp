// The shared services: scale and rotation tweens, delayed destruction, colours and the curve.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Bezier.h"
#include "game/frame/LineDrawer.h"
#include "game/frame/MaterialChanger.h"
#include "game/frame/TransformControll.h"
#include "tests/game/frame/FrameFixture.h"

namespace {

using namespace game;
using engine::Color;
using engine::Vector3;

// The scene holds one node and the two services, which the tests reach through their static
// instances. Steps are 0.02 s throughout, so a speed of 1 means 0.02 per frame.
class Services : public frame_test::FrameTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(R"({"name": "Services", "objects": [
            {"name": "Services", "components": [{"type": "TransformControll"}, {"type": "Destroyer"}]},
            {"name": "Node"}]})"));
        node = world.Find("Node")->transform();
        // Some tests stop the global time scale, so each begins by setting it back to normal
        // speed.
        engine::Time::timeScale(1.0f);
        world.Step(1, 0.02);
    }
    TransformControll& Tweens() { return *TransformControll::Instance; }

    engine::Transform* node = nullptr;
};

// The step is a straight one along the scale vector; with one axis changing it is that axis's step.
TEST_F(Services, AScaleTweenOfOneToAHalfByTwoAtFiftyFramesASecondTakesThirteenSteps) {
    const Vector3 target(0.5f, 1.0f, 1.0f);
    // Speed 2 over 0.02 s is 0.04 a step, and the call itself takes the first one: 1 becomes 0.96.
    Tweens().SetScale(node, target, 2.0f);
    EXPECT_NEAR(node->localScale().x, 0.96f, 1e-5f);  // the first step, in the call
    int steps = 1;
    // The limit of 100 ends the loop if the target is never reached, and the count below then
    // fails.
    while (!engine::Equal(node->localScale(), target) && steps < 100) {
        world.Step(1, 0.02);
        ++steps;
    }
    // 0.5 / 0.04 = 12.5, so the thirteenth step is a shorter one that lands on the target.
    EXPECT_EQ(steps, 13);
    // The entry may outlast the final step by a frame, so the map is checked one frame later.
    world.Step(1, 0.02);
    EXPECT_TRUE(Tweens()._controlledScaleTransforms.empty());
}

TEST_F(Services, AUniformScaleStepsAlongTheDiagonal) {
    Tweens().SetScale(node, Vector3(0.5f), 2.0f);
    EXPECT_NEAR(engine::Distance(node->localScale(), Vector3(1.0f)), 0.04f, 1e-5f);
    // The 0.04 is the length of the whole step, so each of the three equal axes moves by 0.04 /
    // √3, about 0.023.
    EXPECT_NEAR(node->localScale().x, 1.0f - 0.04f / std::sqrt(3.0f), 1e-5f);
}

TEST_F(Services, ASecondScaleRequestReplacesTheFirstFromWhereTheScaleIs) {
    Tweens().SetScale(node, Vector3(0.0f, 1.0f, 1.0f), 1.0f);
    world.Step(5, 0.02);
    float reached = node->localScale().x;
    // Six steps of 0.02, one in the call and five in the frames, take 1 down to 0.88.
    EXPECT_NEAR(reached, 0.88f, 1e-5f);
    Tweens().SetScale(node, Vector3(2.0f, 1.0f, 1.0f), 1.0f);
    // The new tween steps up from 0.88 to 0.90 and does not begin again from 1.
    EXPECT_NEAR(node->localScale().x, reached + 0.02f, 1e-5f);
    world.Step(200, 0.02);
    EXPECT_TRUE(engine::Equal(node->localScale(), Vector3(2.0f, 1.0f, 1.0f)));
    EXPECT_EQ(Tweens()._controlledScaleTransforms.size(), 0u);
}

TEST_F(Services, AScaleRequestAtTheTargetChangesNothing) {
    Tweens().SetScale(node, Vector3(1.0f), 2.0f);
    EXPECT_EQ(node->localScale(), Vector3(1.0f));
    // Finished before it was recorded: the entry waits for the node's next request.
    EXPECT_EQ(Tweens()._controlledScaleTransforms.size(), 1u);
    Tweens().SetScale(node, Vector3(0.5f, 1.0f, 1.0f), 2.0f);
    world.Step(20, 0.02);
    // Thirteen steps are needed and twenty frames pass, so the leftover entry did not block the
    // new tween.
    EXPECT_EQ(node->localScale(), Vector3(0.5f, 1.0f, 1.0f));
    EXPECT_TRUE(Tweens()._controlledScaleTransforms.empty());
}

// Entries leave out of order (a fight's pellets finish as they please): the ones left still stop
// and replace their own node's tween, not a neighbour's.
TEST_F(Services, TweensOfSeveralNodesFinishAndAreReplacedEachOnItsOwnNode) {
    auto* b = engine::GameObject::Create("B")->transform();
    auto* c = engine::GameObject::Create("C")->transform();
    // The way is 0.1 × √3, about 0.173, which takes nine steps; the shrinks to zero need 87, so
    // only this entry is gone after ten frames.
    Tweens().SetScale(node, Vector3(0.9f), 1.0f);  // done first
    Tweens().SetScale(b, Vector3(0.0f), 1.0f);
    Tweens().SetScale(c, Vector3(0.0f), 1.0f);
    world.Step(10, 0.02);
    ASSERT_EQ(Tweens()._controlledScaleTransforms.size(), 2u);
    Tweens().SetScale(c, Vector3(2.0f), 1.0f);  // replaces c's shrink only
    world.Step(200, 0.02);
    EXPECT_TRUE(engine::Equal(node->localScale(), Vector3(0.9f)));
    EXPECT_TRUE(engine::Equal(b->localScale(), Vector3(0.0f)));
    EXPECT_TRUE(engine::Equal(c->localScale(), Vector3(2.0f)));
    EXPECT_TRUE(Tweens()._controlledScaleTransforms.empty());
}

TEST_F(Services, ATweenOfADestroyedNodeEndsAndLeavesTheMap) {
    Tweens().SetScale(node, Vector3(0.0f), 0.5f);
    // Both maps get an entry, so each has to notice by itself that its node is gone.
    Tweens().SetRotation(node, engine::Euler(0, 90, 0), true, 1.0f);
    engine::Destroy(node->gameObject());
    world.Step(2, 0.02);
    EXPECT_TRUE(Tweens()._controlledScaleTransforms.empty());
    EXPECT_TRUE(Tweens()._controlledRotationTransforms.empty());
}

TEST_F(Services, ARotationTweenClosesInOnItsTargetInLocalAndWorldSpace) {
    auto target = engine::Euler(0, 90, 0);
    for (bool isLocal : {true, false}) {
        // Without this the second pass would start at the target and prove nothing.
        node->localRotation(engine::kIdentity);
        Tweens().SetRotation(node, target, isLocal, 10.0f);
        world.Step(300, 0.02);
        // The node has no parent, so local and world rotation are the same and one check serves
        // both passes.
        EXPECT_TRUE(engine::Equal(node->rotation(), target)) << "local " << isLocal;
        EXPECT_TRUE(Tweens()._controlledRotationTransforms.empty());
    }
}

TEST_F(Services, TheDestroyerWaitsItsDelayInGameTime) {
    Destroyer::Instance->DestroyWithDelay(node->gameObject(), 0.5f);
    engine::Time::timeScale(0.0f);
    // 60 frames are 1.2 s of real time, well past the delay, yet no game time has gone by.
    world.Step(60, 0.02);
    EXPECT_NE(world.Find("Node"), nullptr);
    engine::Time::timeScale(1.0f);
    // 30 frames at normal speed give 0.6 s of game time, enough for the whole delay of 0.5 s.
    world.Step(30, 0.02);
    EXPECT_EQ(world.Find("Node"), nullptr);
}

TEST_F(Services, DrawLineSetsOnePointPerNodeAndMakesALineWhenGivenNone) {
    auto* a = engine::GameObject::Create("A")->transform();
    a->position({1, 2, 3});
    node->position({4, 5, 6});
    // Null asks for a new line; the points follow the order of the nodes in the list.
    engine::LineRenderer* line = LineDrawer::DrawLine(nullptr, {a, node});
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(0), Vector3(1, 2, 3));
    EXPECT_EQ(line->GetPosition(1), Vector3(4, 5, 6));

    // An existing line is reused and returned, and an empty list clears the two points it had.
    EXPECT_EQ(LineDrawer::DrawLine(line, {}), line);
    EXPECT_EQ(line->positionCount(), 0);
}

TEST(MaterialChangerTest, MovesEachChannelByAtMostTheSpeedAndGreysByTheLumaWeights) {
    Color moved = MaterialChanger::MoveTowards({0, 1, 0.5f, 1}, {1, 0, 0.55f, 0}, 0.1f);
    EXPECT_FLOAT_EQ(moved.r, 0.1f);
    EXPECT_FLOAT_EQ(moved.g, 0.9f);
    // Blue is only 0.05 from its target, less than the 0.1 allowed, so it lands there and does not
    // overshoot. Alpha moves like the other channels.
    EXPECT_FLOAT_EQ(moved.b, 0.55f);
    EXPECT_FLOAT_EQ(moved.a, 0.9f);

    Color grey = MaterialChanger::ToGrayScale({1, 0.5f, 0.2f, 0.3f}, 1.0f);
    // The weights are 0.299, 0.587 and 0.114: 0.5 × 0.587 = 0.2935 and 0.2 × 0.114 = 0.0228.
    EXPECT_FLOAT_EQ(grey.r, 0.299f + 0.2935f + 0.0228f);
    EXPECT_EQ(grey.r, grey.g);
    EXPECT_EQ(grey.g, grey.b);
    // The source's alpha of 0.3 is not carried over.
    EXPECT_EQ(grey.a, 1.0f);
    // The second argument multiplies the grey: 0.114 × 2 = 0.228.
    EXPECT_FLOAT_EQ(MaterialChanger::ToGrayScale({0, 0, 1, 1}, 2.0f).r, 0.228f);
}

TEST(BezierTest, EndsAtItsOuterPointsAndClampsTheParameter) {
    Vector3 p0(0, 0, 0), p1(0, 3, 0), p2(4, 3, 0), p3(4, 0, 0);
    EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, 0), p0);
    EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, 1), p3);
    EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, 1.5f), p3);
    EXPECT_EQ(Bezier::GetPoint(p0, p1, p2, p3, -1), p0);
    // Halfway the points weigh 1/8, 3/8, 3/8 and 1/8, so x = 1.5 + 0.5 = 2 and y = 1.125 + 1.125 =
    // 2.25.
    EXPECT_TRUE(engine::Equal(Bezier::GetPoint(p0, p1, p2, p3, 0.5f), Vector3(2, 2.25f, 0)));

    EXPECT_EQ(Bezier::GetFirstDerivative(p0, p1, p2, p3, 0), 3.0f * (p1 - p0));
    // The parameter 2 is clamped to 1 here as well, which leaves only the last leg, p3 - p2.
    EXPECT_EQ(Bezier::GetFirstDerivative(p0, p1, p2, p3, 2), 3.0f * (p3 - p2));
    // The legs weigh 1/4, 1/2 and 1/4: the rise and the fall cancel in y, and x is 3 × 1/2 × 4 =
    // 6.
    EXPECT_TRUE(engine::Equal(Bezier::GetFirstDerivative(p0, p1, p2, p3, 0.5f), Vector3(6, 0, 0)));
}

}  // namespace
