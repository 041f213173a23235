// Drag as game code expects it: each physics step a body's velocity is multiplied by
// 1 / (1 + drag x step), for any drag >= 0, linear and angular alike.
#include <cmath>

#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

struct DragCase {
    float drag;
};

class DragTest : public PhysicsScene, public ::testing::WithParamInterface<DragCase> {
protected:
    /// A ball far from anything, without gravity, moving at `v` and turning at `w`.
    Rigidbody* Ball(const Vector3& v, const Vector3& w) {
        GameObject* ball = Object("Ball", {0, 50, 0});
        Sphere(ball, 0.5f);
        Rigidbody* rb = Body(ball, 2, false, false);
        Steps(1);
        rb->velocity(v);
        rb->angularVelocity(w);
        return rb;
    }
    static float Factor(float drag, int steps) {
        return static_cast<float>(std::pow(1.0 / (1.0 + drag * kStep), steps));
    }
};

TEST_P(DragTest, ABodyCoastingWithoutGravityKeepsOneOverOnePlusDragTimesStepOfItsSpeedEachStep) {
    const float drag = GetParam().drag;
    const Vector3 v0(4, 0, -3), w0(0, 6, 0);
    Rigidbody* rb = Ball(v0, w0);
    rb->drag(drag);
    rb->angularDrag(drag);
    int done = 0;
    // Up to 30 steps: a body kept slow for longer goes to sleep and stops altogether.
    for (int steps : {1, 10, 30}) {
        Steps(steps - done);
        done = steps;
        const float k = Factor(drag, steps);
        EXPECT_NEAR(rb->velocity().x, v0.x * k, 1e-3f * std::fabs(v0.x) + 1e-5f) << "after " << steps << " steps";
        EXPECT_NEAR(rb->velocity().z, v0.z * k, 1e-3f * std::fabs(v0.z) + 1e-5f) << "after " << steps << " steps";
        EXPECT_NEAR(rb->angularVelocity().y, w0.y * k, 1e-3f * std::fabs(w0.y) + 1e-5f)
            << "after " << steps << " steps";
        EXPECT_FALSE(rb->IsSleeping());
    }
}

TEST_P(DragTest, AFallingBodyIsDampedBeforeEachStepsGravityAndNearsGravityOverDragAsItsTopSpeed) {
    const float drag = GetParam().drag;
    GameObject* ball = Object("Ball", {0, 100, 0});
    Sphere(ball, 0.5f);
    Rigidbody* rb = Body(ball);
    rb->drag(drag);
    // Exactly what each step does: the old velocity damped, then gravity's step added.
    double expected = 0;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        expected = expected / (1.0 + drag * kStep) - 9.81 * kStep;
        ASSERT_NEAR(rb->velocity().y, expected, 1e-3 * std::fabs(expected) + 1e-4) << "step " << i + 1;
    }
    if (drag == 0) {
        EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);  // a second of free fall
    } else {
        // A second's fall with drag 1 is well on its way to the top speed, not held near zero.
        const float top = static_cast<float>(9.81 * (1 + drag * kStep) / drag);
        EXPECT_LT(-rb->velocity().y, top);
        EXPECT_GT(-rb->velocity().y, drag >= 10 ? 0.99f * top : 0.6f * top);
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTest, ::testing::Values(DragCase{0}, DragCase{1}, DragCase{10}),
                         [](const auto& info) { return "Drag" + std::to_string(static_cast<int>(info.param.drag)); });

using DragRule = PhysicsScene;

TEST_F(DragRule, ANegativeDragSetInCodeIsNoDrag) {
    GameObject* ball = Object("Ball", {0, 50, 0});
    Sphere(ball, 0.5f);
    Rigidbody* rb = Body(ball, 1, false, false);
    rb->drag(-3);
    rb->angularDrag(-3);
    EXPECT_EQ(rb->drag(), 0.0f);
    EXPECT_EQ(rb->angularDrag(), 0.0f);
    Steps(1);
    rb->velocity({2, 0, 0});
    rb->angularVelocity({0, 0, 3});
    Steps(10);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().z, 3.0f, 1e-5f);
}

}  // namespace
}  // namespace physics_test
