/*
 * Projects points to the screen and back and compares the results with geometry worked out in the
 * test itself. The fixture puts one camera in each listed pose, and its two parameterised tests
 * check the round trip and the central ray; the plain tests cover view edges, points behind the
 * camera and the choice of main camera. Projection depends on the size held by Input, so the
 * projecting tests set that first.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// The cross product's length equals the distance only while the ray's direction has unit length.
// It measures to the endless line, so a point behind the origin would pass too; the caller rules
// that out with a dot product.
float DistanceToRay(const Ray& r, const Vector3& p) { return Magnitude(Cross(p - r.origin, r.direction)); }

struct Pose {
    Vector3 position;
    Vector3 euler;
    float fov;
    int width, height;
};

class CameraTest : public ::testing::TestWithParam<Pose> {
protected:
    Camera* MakeCamera(const Pose& pose) {
        Input::SetScreenSize(pose.width, pose.height);
        GameObject* go = GameObject::Create("Cam");
        go->tag("MainCamera");
        go->transform()->position(pose.position);
        go->transform()->eulerAngles(pose.euler);
        Camera* cam = go->AddComponent<Camera>();
        cam->fieldOfView(pose.fov);
        return cam;
    }
    testing_support::TestWorld tw;
};

TEST_P(CameraTest, TheRayThroughAWorldPointsProjectionPassesThroughIt) {
    Camera* cam = MakeCamera(GetParam());
    Transform* t = cam->transform();
    const Vector3 inView[] = {{0, 0, 5}, {1.5f, -0.7f, 12}, {-2, 1.2f, 3}, {0.1f, 0.2f, 80}, {-0.4f, -1.1f, 2.5f}};
    for (const Vector3& local : inView) {
        Vector3 world = t->TransformPoint(local);
        Vector3 screen = cam->WorldToScreenPoint(world);
        // The z of a screen point is depth along the camera's forward axis in world units, so
        // local z 5 comes back as 5.
        EXPECT_NEAR(screen.z, local.z, 1e-3f);
        Ray ray = cam->ScreenPointToRay(screen);
        // The tolerance grows with depth: 1e-4 up to 10 units, 8e-4 at 80.
        EXPECT_LT(DistanceToRay(ray, world), 1e-4f * std::max(1.0f, local.z / 10)) << "local " << local.x << "," << local.y;
        EXPECT_GT(Dot(world - ray.origin, ray.direction), 0) << "the point lies ahead of the ray";
    }
}

TEST_P(CameraTest, TheScreenCentresRayIsTheCamerasForward) {
    const Pose& pose = GetParam();
    Camera* cam = MakeCamera(pose);
    Ray ray = cam->ScreenPointToRay({pose.width * 0.5f, pose.height * 0.5f, 0});
    EXPECT_LT(Magnitude(ray.direction - cam->transform()->forward()), 1e-5f);
    // Rays start on the near plane, and only at the centre is that plane exactly nearClipPlane
    // from the camera.
    EXPECT_NEAR(Distance(ray.origin, cam->transform()->position()), cam->nearClipPlane(), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraTest,
                         ::testing::Values(Pose{{0, 1.6f, -6}, {0, 0, 0}, 60, 540, 960},
                                           Pose{{3, 2, 1}, {15, -40, 0}, 60, 540, 960},
                                           Pose{{-5, 10, 20}, {35, 170, 8}, 45, 1080, 1920},
                                           Pose{{0, 0, 0}, {-20, 90, 0}, 75, 960, 540}));

TEST(Camera, ScreenCornersMapToTheEdgesOfTheViewAndFollowTheScreenSize) {
    testing_support::TestWorld tw;
    Input::SetScreenSize(540, 960);
    Camera* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    float t = std::tan(30 * Deg2Rad);
    // No field of view is set, so this relies on a default of 60 degrees vertically. At depth 10
    // the half height is 10 * 0.577 = 5.77 and the half width 5.77 * 540 / 960 = 3.25.
    Vector3 topRight = cam->WorldToScreenPoint({10 * t * 540.0f / 960.0f, 10 * t, 10});
    EXPECT_NEAR(topRight.x, 540, 1e-2f);
    EXPECT_NEAR(topRight.y, 960, 1e-2f);
    Input::SetScreenSize(960, 540);  // the window turned to landscape
    topRight = cam->WorldToScreenPoint({10 * t * 960.0f / 540.0f, 10 * t, 10});
    EXPECT_NEAR(topRight.x, 960, 1e-2f);
    EXPECT_NEAR(topRight.y, 540, 1e-2f);
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0) << "behind the camera";
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera) {
    testing_support::TestWorld tw;
    GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* go = GameObject::Create("Main");
    go->tag("MainCamera");
    Camera* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    // An inactive object and a disabled component must each be enough to drop the camera, so they
    // are tried one at a time.
    go->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    go->SetActive(true);
    cam->enabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
