// The real player on real ground: an aim lost on the street and on a roof, and the walks of
// Level3 that look along their way.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"
#include "game/player/CameraController.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/player/PlayerMovment.h"
#include "game/route/Waypoint.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

Vector3 Flat(Vector3 v) { return engine::Normalize(Vector3(v.x, 0, v.z)); }

struct LostAim {
    const char* where;
    const char* scene;
    float surface;  // height of the street or roof the player aims from
};

void PrintTo(const LostAim& aim, std::ostream* out) { *out << "an aim lost on the " << aim.where; }

class ALostAim : public ::testing::TestWithParam<LostAim> {
protected:
    void SetUp() override {
        FlySettings::ResetToDefaults();
        ASSERT_TRUE(world.Load(GetParam().scene));
        world.Step();
        player = world.Find("Player")->GetComponent<Player>();
        camera = world.Find("CameraRig")->GetComponent<CameraController>();
        world.Tap(270, 480);
        world.Step(2);
    }
    testing_support::TestWorld world;
    Player* player = nullptr;
    CameraController* camera = nullptr;
};

TEST_P(ALostAim, LeavesTheBodyLyingOnTheSurfaceWithTheCameraAboveLookingAtIt) {
    const float surface = GetParam().surface;
    engine::Transform* body = player->transform();
    for (int i = 0; i < 2000 && !player->PlayerAim()->Aim(); ++i) world.Step();
    ASSERT_TRUE(player->PlayerAim()->Aim());
    ASSERT_NEAR(body->position().y, surface, 0.05f) << "the aim begins on the " << GetParam().where;

    // The jump rises and comes down on the surface it left; it never sinks into it.
    float lowest = body->position().y, highest = lowest;
    for (int i = 0; i < 2000 && player->Alive(); ++i) {
        world.Step();
        lowest = std::min(lowest, body->position().y);
        highest = std::max(highest, body->position().y);
    }
    ASSERT_FALSE(player->Alive());
    EXPECT_GT(highest, surface + 1.0f) << "it did jump";
    EXPECT_GE(lowest, surface - 1e-3f);
    EXPECT_NEAR(body->position().y, surface, 1e-3f) << "the body appears where the player stands";

    // No arms, no launcher, no rope in front of the camera that now watches the body.
    EXPECT_EQ(world.Find("LeftArm"), nullptr);
    EXPECT_EQ(world.Find("RightArm"), nullptr);
    EXPECT_EQ(world.Find("Rope"), nullptr);

    world.StepSeconds(6);
    engine::Transform* hips = camera->_player.get();
    ASSERT_TRUE(hips);
    const Vector3 lying = hips->position();
    world.StepSeconds(0.5);
    EXPECT_LT(engine::Distance(hips->position(), lying), 0.02f) << "at rest";
    EXPECT_GT(lying.y, surface) << "on the " << GetParam().where << ", not inside it";
    EXPECT_LT(lying.y, surface + 0.45f) << "lying, not standing or hanging above it";

    const Vector3 eye = camera->transform()->position();
    EXPECT_GT(eye.y, lying.y + 2.0f);
    EXPECT_GT(engine::Dot(camera->transform()->forward(), engine::Normalize(lying - eye)), 0.98f);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, ALostAim,
    ::testing::Values(LostAim{"street", TETHERLINE_SOURCE_DIR "/tests/assets/scenes/PlayerRoute.json", 0.0f},
                      LostAim{"roof", "Level3", 12.0f}),
    [](const ::testing::TestParamInfo<LostAim>& info) { return std::string(info.param.where); });

TEST(Level3Walks, WalksAlignedWithTheWayFaceTheWayTheyGo) {
    FlySettings::ResetToDefaults();
    testing_support::TestWorld world;
    ASSERT_TRUE(world.Load("Level3"));
    world.Step();
    auto* player = world.Find("Player")->GetComponent<Player>();
    engine::Transform* body = player->transform();
    world.Tap(270, 480);

    // Played to the end as a person would: a tap a third of a second into every aim.
    std::map<std::string, int> facedForward, walked;
    int aimFrames = 0;
    Vector3 last = body->position();
    bool started = false;
    for (int frame = 0; frame < 6000; ++frame) {
        world.Step();
        if (started && !player->PlayerMovment()->CurrentWaypoint()) break;  // the route is over
        started = started || player->PlayerMovment()->enabled();
        ASSERT_TRUE(player->Alive());
        aimFrames = player->PlayerAim()->Aim() ? aimFrames + 1 : 0;
        if (aimFrames == 20) world.Tap(270, 480);

        const Vector3 now = body->position();
        const Vector3 step = now - last;
        last = now;
        engine::Ref<Waypoint> way = player->PlayerMovment()->CurrentWaypoint();
        if (!way || way->Type() != Waypoint::WaypointType::WalkPoiint ||
            way->PointViewMode() != Waypoint::ViewMode::ToWayAlign)
            continue;
        // Past the turn at the walk's start, and moving: compare the heading with the way it goes.
        if (way->_currentT < 0.2f || engine::Magnitude(Vector3(step.x, 0, step.z)) < 1e-3f) continue;
        const std::string name = way->gameObject()->name();
        ++walked[name];
        if (engine::Dot(Flat(body->forward()), Flat(step)) > 0.98f) ++facedForward[name];
    }
    EXPECT_FALSE(player->PlayerMovment()->CurrentWaypoint()) << "played to the end";
    ASSERT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked.begin()->first, "walk2");
    EXPECT_EQ(walked.rbegin()->first, "walk8");
    for (const auto& [name, frames] : walked) {
        EXPECT_GT(frames, 30) << name;
        EXPECT_EQ(facedForward[name], frames) << name;
    }
}

}  // namespace
