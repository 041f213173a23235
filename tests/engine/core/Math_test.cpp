/*
 * Checks the engine's vector and quaternion helpers against values that can be worked out by hand.
 * The cases pin conventions that other code relies on: a left-handed frame, the order in which
 * Euler angles are applied, and clamped interpolation. Computed results go through ExpectNear or
 * Equal, while exact comparison is kept for results that must land precisely.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, AxesAreLeftHanded) {
    ExpectNear(Cross(kRight, kUp), kForward);
    ExpectNear(Euler(0, 90, 0) * kForward, kRight);  // turning right about y
    ExpectNear(Euler(90, 0, 0) * kForward, -kUp);    // pitching down about x
    ExpectNear(Euler(0, 0, 90) * kRight, kUp);
}

TEST(Math, EulerAppliesZThenXThenY) {
    Quaternion q = Euler(30, 40, 50);
    Quaternion expected = AngleAxis(40, kUp) * AngleAxis(30, kRight) * AngleAxis(50, kForward);
    EXPECT_TRUE(Equal(q, expected));
    // The round trip compares rotations, not angles, since different angle triples can describe
    // the same rotation.
    EXPECT_TRUE(Equal(Euler(EulerAngles(q)), q)) << "EulerAngles round-trips";
}

TEST(Math, LookRotationCases) {
    ExpectNear(LookRotation({1, 0, 0}) * kForward, kRight);
    ExpectNear(LookRotation({0, 0, 1}, kUp) * kRight, Cross(kUp, kForward));
    EXPECT_TRUE(Equal(LookRotation({0, 0, 0}), kIdentity)) << "a zero forward gives the identity";
    // forward parallel to up: the rotation from +z to forward
    ExpectNear(LookRotation({0, 1, 0}, kUp) * kForward, kUp);
}

TEST(Math, RotationInterpolationClampsAndTakesTheShorterArc) {
    // With yaws of 10 and 50 degrees, a factor of 2 stops at 50, -1 stays at 10, and one half
    // gives 30.
    Quaternion a = Euler(0, 10, 0), b = Euler(0, 50, 0);
    EXPECT_TRUE(Equal(Lerp(a, b, 2.0f), b));
    EXPECT_TRUE(Equal(Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(Equal(Slerp(a, -b, 0.5f), Euler(0, 30, 0))) << "-b is the same rotation as b";
    EXPECT_TRUE(Equal(a, -a)) << "|dot| equality";
}

// Vector3(3, 4, 0) has length 5, so a step of 5 just reaches it and a step of 2.5 stops halfway,
// at (1.5, 2, 0).
TEST(Math, MoveTowardsLandsExactlyOnTheTarget) {
    struct Case {
        float c, t, d, expected;
    } cases[] = {{0, 1, 0.3f, 0.3f}, {0, 1, 1.0f, 1.0f}, {0, 1, 5.0f, 1.0f}, {1, 0, 0.25f, 0.75f}, {2, 2, 0.1f, 2}};
    for (const Case& k : cases) EXPECT_FLOAT_EQ(MoveTowards(k.c, k.t, k.d), k.expected);
    EXPECT_EQ(MoveTowards(Vector3(0), Vector3(3, 4, 0), 5.0f), Vector3(3, 4, 0));
    ExpectNear(MoveTowards(Vector3(0), Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0));
}

TEST(Math, EqualityAndNormalizeTolerances) {
    EXPECT_TRUE(Equal(Vector3(0), Vector3(0, 0, 9e-6f)));
    EXPECT_FALSE(Equal(Vector3(0), Vector3(0, 0, 2e-5f)));
    EXPECT_EQ(Normalize(Vector3(1e-6f, 0, 0)), Vector3(0));
    EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_EQ(Lerp(Vector3(0), Vector3(2), -1.0f), Vector3(0));
}

}  // namespace
