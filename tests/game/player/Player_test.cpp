// The real player on the test route: the jump before a flight, the aim and its slow motion, the
// shot, the end of the aim, death by a timed-out aim, the camera and the arms; and on small inline
// routes, walks that end the level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hook.h"
#include "game/player/CameraController.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/player/PlayerMovment.h"
#include "game/ragdoll/RagdollController.h"
#include "game/route/Waypoint.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

/// Hears the player's, the aim's, the hook's and the level's news.
class Recorder : public engine::Component {
public:
    // Call once, after the scene's first frame and before the events of interest, since nothing
    // raised earlier is counted. Hook() and the player's parts must already exist, because their
    // pointers are used here without a check.
    void Watch(Player* player, Hook* hook) {
        movement = player->PlayerMovment();
        aim = player->PlayerAim();
        movement->JumpEvent.Subscribe(this, &Recorder::Jumped);
        aim->AimStateEvent.Subscribe(this, &Recorder::AimState);
        hook->HookShootEvent.Subscribe(this, &Recorder::Shot);
        LevelHandlers::DefeatLevelEvent.Subscribe(this, &Recorder::Defeated);
        LevelHandlers::WinLevelEvent.Subscribe(this, &Recorder::Won);
        body = player->transform();
    }
    // The two level events are static and outlive this component, so they must be released here,
    // or a later test's defeat or win would call into a destroyed recorder. The other three events
    // belong to the player's parts and the hook of the same world.
    void OnDestroy() override {
        LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &Recorder::Defeated);
        LevelHandlers::WinLevelEvent.Unsubscribe(this, &Recorder::Won);
    }
    void Jumped() {
        ++jumps;
        // Read inside the event, so it is the place where the jump was raised and not where the
        // body stands when the frame is over.
        jumpPosition = body->position();
    }
    void AimState(bool value) {
        if (value) {
            // Overwritten at each start of an aim, so times are measured from the latest one.
            aimStartedAt = engine::Time::time();
            return;
        }
        ++aimEnds;
        // Both values are taken while the event is being raised. One frame later the time scale
        // has already settled, and the order of flight, time scale and aim end could no longer be
        // told.
        movingAtAimEnd = movement->_move;
        timeScaleAtAimEnd = engine::Time::timeScale();
    }
    void Shot() { ++shots; }
    void Defeated() { ++defeats; }
    void Won() { ++wins; }

    PlayerMovment* movement = nullptr;
    PlayerAim* aim = nullptr;
    engine::Transform* body = nullptr;
    int jumps = 0, aimEnds = 0, shots = 0, defeats = 0, wins = 0;
    Vector3 jumpPosition{0};
    // Minus one marks a value that no event has set yet; neither a game time nor a time scale is
    // negative here.
    float aimStartedAt = -1;
    bool movingAtAimEnd = false;
    float timeScaleAtAimEnd = -1;
};

// Loads the route scene anew for each test and puts a recorder on it. The raw pointers refer to
// objects of the world member, so they are good only as long as those objects live in it.
class PlayerRoute : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are static and shared by all tests of the program, so they go back to their
        // defaults before the scene is loaded and can read them.
        game::FlySettings::ResetToDefaults();
        ASSERT_TRUE(world.Load(TETHERLINE_SOURCE_DIR "/tests/assets/scenes/PlayerRoute.json"));
        world.Step();
        player = world.Find("Player")->GetComponent<Player>();
        grapple = world.Find("Launcher")->GetComponent<Grapple>();
        recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
        recorder->Watch(player, grapple->Hook());
    }
    // The first tap only starts the level and is not a shot; the two frames after it let the start
    // take effect before a test goes on.
    void StartLevel() {
        world.Tap(270, 480);
        world.Step(2);
    }
    template <class F>
    bool StepUntil(F done, int maxFrames = 900) {
        // The cap on frames turns a condition that never comes true into a false result, which the
        // callers assert, instead of an endless loop.
        return world.StepUntil(done, maxFrames);
    }
    bool Aiming() { return player->PlayerAim()->Aim(); }
    engine::Animator* ArmAnimator(const std::string& name) {
        return world.Find(name)->GetComponent<engine::Animator>();
    }

    testing_support::TestWorld world;
    Player* player = nullptr;
    Grapple* grapple = nullptr;
    Recorder* recorder = nullptr;
};

TEST_F(PlayerRoute, NothingMovesBeforeTheFirstTap) {
    const Vector3 start = player->transform()->position();
    world.Step(30);
    EXPECT_TRUE(engine::Equal(player->transform()->position(), start));
    EXPECT_FALSE(player->PlayerMovment()->enabled());
    EXPECT_FALSE(player->PlayerAim()->enabled());
    StartLevel();
    world.Step(10);
    // The same player must move once the level has started, which shows that the stillness above
    // came from the missing tap and not from a scene in which nothing can move.
    EXPECT_GT(player->transform()->position().z, start.z + 0.5f);
}

TEST_F(PlayerRoute, AWalkBeforeAShootPointJumpsOnceWithinEightUnitsOfItsEnd) {
    StartLevel();
    // The end of the first walk as the scene file places it; the two must be changed together.
    const Vector3 walkEnd(0, 0, 20);
    float lastDistance = engine::Distance(player->transform()->position(), walkEnd);
    ASSERT_TRUE(StepUntil([&] {
        // Updated only while no jump has been heard, so it keeps the distance from the last check
        // before the jump. With that distance above 8 and the jump's own at most 8, the jump is
        // pinned to the first frame within reach.
        if (recorder->jumps == 0) lastDistance = engine::Distance(player->transform()->position(), walkEnd);
        return recorder->jumps > 0;
    }));
    EXPECT_LE(engine::Distance(recorder->jumpPosition, walkEnd), 8.0f);
    EXPECT_GT(lastDistance, 8.0f);  // the first frame within reach, not later
    ASSERT_TRUE(StepUntil([&] { return Aiming(); }));
    // Thirty more frames into the aim, so that a jump raised again in the air would be counted.
    world.Step(30);
    EXPECT_EQ(recorder->jumps, 1);
    EXPECT_EQ(ArmAnimator("RightArm")->GetBool("Fly"), true);
}

TEST_F(PlayerRoute, SlowMotionBeginsAfterTheSlowDownTimeInStepsOfSevenHundredths) {
    StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Aiming(); }));
    std::vector<float> scales, times;
    // The condition doubles as a sampler: each check stores one scale and its game time at the
    // same index, and the last sample is the one that reached the shooting scale.
    StepUntil([&] {
        scales.push_back(engine::Time::timeScale());
        times.push_back(engine::Time::time());
        return engine::Time::timeScale() <= FlySettings::ShootTimeScale();
    });
    ASSERT_GE(scales.size(), 3u);
    // Ends at the first sample that has left the default scale. The two time checks below then
    // bracket the delay: this sample is at or past it, and the one before is still short of it.
    size_t firstSlow = 0;
    while (firstSlow < scales.size() && scales[firstSlow] == FlySettings::DefalutTimeScale()) ++firstSlow;
    ASSERT_LT(firstSlow, scales.size());
    EXPECT_GE(times[firstSlow] - recorder->aimStartedAt, FlySettings::TimeToSlowTimeScale() - 1e-4f);
    EXPECT_LT(times[firstSlow - 1] - recorder->aimStartedAt, FlySettings::TimeToSlowTimeScale());
    for (size_t i = firstSlow; i < scales.size(); ++i) {
        const float drop = (i == firstSlow ? FlySettings::DefalutTimeScale() : scales[i - 1]) - scales[i];
        // A frame may take several steps at once, so the drop only has to be a whole multiple: a
        // fall of 0.14 gives 2. The sample that reaches the shooting scale is left out, as its
        // last step may be cut short there.
        const float steps = drop / 0.07f;
        EXPECT_GT(drop, 0.0f);
        if (scales[i] > FlySettings::ShootTimeScale()) {
            EXPECT_NEAR(steps, std::round(steps), 1e-3f) << "frame " << i;
        }
    }
    EXPECT_FLOAT_EQ(scales.back(), FlySettings::ShootTimeScale());
}

TEST_F(PlayerRoute, ATapWhileAimingFiresOnceAndFurtherTapsWaitForTheHook) {
    StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Aiming(); }));
    world.Step(5);  // past the hook's call home at the aim's start
    world.Tap(270, 480);
    world.Step(4);
    world.Tap(270, 480);
    world.Step(4);
    world.Tap(100, 100);
    world.Step(4);
    // Three taps, four frames apart, the last at another place on the screen: the first fires, and
    // the two that follow while the hook is out add nothing.
    EXPECT_EQ(recorder->shots, 1);
}

// The ring lights up and the player taps at once: in the frames before the hook's call home at
// the aim's start has run, and after it.
class TapAsTheAimBegins : public PlayerRoute, public ::testing::WithParamInterface<int> {};

// The parameter is the number of frames between the start of the aim and the tap; 0 taps in the
// very frame in which the aim is first seen.
TEST_P(TapAsTheAimBegins, FiresTheHookOnceAndTheHookReachesThePoint) {
    StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Aiming(); }));
    world.Step(GetParam());
    world.Tap(270, 480);
    // A defeat ends the wait as well, so a hook that misses the point fails on the counts below,
    // which say what happened, and not on the cap of 400 frames.
    ASSERT_TRUE(StepUntil([&] { return recorder->aimEnds > 0 || recorder->defeats > 0; }, 400));
    EXPECT_EQ(recorder->shots, 1);
    EXPECT_EQ(recorder->aimEnds, 1) << "the hook reached the lit point";
    EXPECT_EQ(recorder->defeats, 0);
}

// 0, 1 and 2 fall around the hook's call home, and 5 lies past it, as in the test above.
INSTANTIATE_TEST_SUITE_P(Frames, TapAsTheAimBegins, ::testing::Values(0, 1, 2, 5));

TEST_F(PlayerRoute, TheAimEndsAfterTheFlightStartedAndTheTimeScaleWentBack) {
    StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Aiming(); }));
    // The tap has to wait for a scale below 1, or a scale above 1 at the end of the aim would not
    // show that the way back had begun.
    ASSERT_TRUE(StepUntil([&] { return engine::Time::timeScale() < 1.0f; }));
    world.Tap(270, 480);
    ASSERT_TRUE(StepUntil([&] { return recorder->aimEnds > 0; }, 120));
    EXPECT_EQ(recorder->aimEnds, 1);
    // The event that ends the aim comes after the flight has begun, so listeners can count on a
    // player who is already moving.
    EXPECT_TRUE(recorder->movingAtAimEnd);
    // The tween back takes its first whole step within the call, from a slow motion below 1.
    EXPECT_GT(recorder->timeScaleAtAimEnd, 1.0f);
    // One more frame is enough for the time scale to reach its default exactly.
    world.Step();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), FlySettings::DefalutTimeScale());
    EXPECT_FALSE(Aiming());
    // Carried to the point: the flight ends on the roof and the walk there begins.
    ASSERT_TRUE(StepUntil([&] {
        // The current waypoint can be null, as it is after the last walk, so it is tested before
        // its name is read.
        auto w = player->PlayerMovment()->CurrentWaypoint();
        return w && w->gameObject()->name() == "walk2";
    }));
    // A height above 4 tells a landing on the roof from a walk that begins down on the street
    // level.
    EXPECT_GT(player->transform()->position().y, 4.0f);
}

TEST_F(PlayerRoute, AnAimThatTimesOutKillsOnceDefeatAtOnceAndTheRagdollNextFrame) {
    StartLevel();
    ASSERT_TRUE(StepUntil([&] { return Aiming(); }));
    auto* ragdoll = world.Find("Player")->transform()->Find("Body")->gameObject()->GetComponent<RagdollController>();
    ASSERT_TRUE(ragdoll);
    // The aim passes in slow motion, where each frame adds less game time, so the wait gets a cap
    // well above the usual 900 frames.
    ASSERT_TRUE(StepUntil([&] { return recorder->defeats > 0; }, 2000));
    EXPECT_GE(engine::Time::time() - recorder->aimStartedAt, FlySettings::TimeToShoot() - 1e-3f);
    EXPECT_FALSE(player->Alive());
    // In the frame of the defeat the ragdoll's object is already active but its bones are still
    // animated; the switch comes with the next frame, as the step below shows.
    EXPECT_TRUE(ragdoll->gameObject()->activeSelf());
    EXPECT_FALSE(ragdoll->Ragdolled());
    world.Step();
    EXPECT_TRUE(ragdoll->Ragdolled());
    world.Step(60);
    EXPECT_EQ(recorder->defeats, 1);

    // After the defeat taps no longer reach the grapple.
    world.Tap(270, 480);
    world.Step(5);
    // No shot was fired during the aim either, so the count is still zero.
    EXPECT_EQ(recorder->shots, 0);
}

// The first call raises the defeat before it returns, and the second, though its argument differs,
// finds the player dead and raises none. The count is read before a frame runs and again 40 frames
// later, to catch a late one.
TEST_F(PlayerRoute, KillTwiceInOneFrameRaisesOneDefeat) {
    StartLevel();
    player->Kill(0.3f);
    player->Kill(0.0f);
    EXPECT_EQ(recorder->defeats, 1);
    world.Step(40);
    EXPECT_EQ(recorder->defeats, 1);
}

TEST_F(PlayerRoute, AfterADefeatTheCameraGlidesToItsDefeatNodeWatchingTheBody) {
    StartLevel();
    auto* camera = world.Find("CameraRig")->GetComponent<CameraController>();
    const Vector3 node = camera->_defeatTransform->position();
    player->Kill(0.0f);
    // Already off when Kill returns, before the first frame of the glide.
    EXPECT_FALSE(camera->_animator->enabled());
    float distance = engine::Distance(camera->transform()->position(), node);
    for (int i = 0; i < 10; ++i) {
        world.Step();
        const float now = engine::Distance(camera->transform()->position(), node);
        // About 5 × dt of the remaining way per frame: smooth, not a snap.
        EXPECT_NEAR(now / distance, 1.0f - 5.0f * engine::Time::deltaTime(), 0.02f);
        distance = now;
    }
    world.Step(200);
    EXPECT_LT(engine::Distance(camera->transform()->position(), node), 0.05f);
    const Vector3 toBody = engine::Normalize(camera->_player->position() - camera->transform()->position());
    // 0.99 is the cosine of about 8 degrees, so the body is near the middle of the view.
    EXPECT_GT(engine::Dot(camera->transform()->forward(), toBody), 0.99f);
}

TEST_F(PlayerRoute, WellTimedTapsFlyTheWholeRouteAndWin) {
    StartLevel();
    for (int shot = 0; shot < 2; ++shot) {
        ASSERT_TRUE(StepUntil([&] { return Aiming(); })) << "shot " << shot;
        world.Step(10);
        world.Tap(270, 480);
        // The aim has to be over before the next round, or the wait at the top of the loop would
        // take this same aim for the second one.
        ASSERT_TRUE(StepUntil([&] { return !Aiming(); }, 200)) << "shot " << shot;
    }
    ASSERT_TRUE(StepUntil([&] { return recorder->wins > 0; }));
    EXPECT_EQ(recorder->defeats, 0);
    EXPECT_FALSE(ArmAnimator("LeftArm")->GetBool("Move"));
    EXPECT_FALSE(ArmAnimator("LeftArm")->GetBool("Fly"));
    const Vector3 end = player->transform()->position();
    // Thirty frames after the win the body has not moved and no second win has been raised.
    world.Step(30);
    EXPECT_TRUE(engine::Equal(player->transform()->position(), end));
    EXPECT_EQ(recorder->wins, 1);
}

// Two walks on a bare player: the first walk's next one is not flown, so no jump; the last ends
// the level and the body stops.
constexpr const char* kWalks = R"({"name": "Walks", "objects": [
    {"name": "Level", "components": [{"type": "TimeController"}]},
    {"name": "Way", "components": [{"type": "Way", "_fillPoints": true}], "children": [
        {"name": "WalkA", "id": "a", "components": [{"type": "WalkPoint", "_walkPoints": ["#a/0", "#a/1", "#a/2", "#a/3"]}],
         "children": [{"name": "0", "transform": {"position": [0, 0, 0]}}, {"name": "1", "transform": {"position": [0, 0, 4]}},
                      {"name": "2", "transform": {"position": [0, 0, 8]}}, {"name": "3", "transform": {"position": [0, 0, 12]}}]},
        {"name": "WalkB", "id": "b", "components": [{"type": "WalkPoint", "_walkPoints": ["#b/0", "#b/1", "#b/2", "#b/3"]}],
         "children": [{"name": "0", "transform": {"position": [0, 0, 12]}}, {"name": "1", "transform": {"position": [0, 0, 16]}},
                      {"name": "2", "transform": {"position": [0, 0, 20]}}, {"name": "3", "transform": {"position": [0, 0, 24]}}]}]},
    {"name": "Player", "components": [{"type": "Player"}, {"type": "PlayerMovment", "_currentWayPoint": "#a", "_walkSpeed": 2},
        {"type": "MoveController"}, {"type": "PlayerAim", "_grapple": "#launcher"}, {"type": "RotationController"}],
     "children": [{"name": "Launcher", "id": "launcher", "components": [{"type": "Grapple", "_hook": "#hook"}]},
                  {"name": "Hook", "id": "hook", "components": [{"type": "Hook"}]}]}]})";

TEST(PlayerWalks, AWalkBeforeAWalkRaisesNoJumpAndTheLastWalkWinsAndStops) {
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(kWalks));
    world.Step();
    auto* player = world.Find("Player")->GetComponent<Player>();
    auto* recorder = engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
    recorder->Watch(player, world.Find("Hook")->GetComponent<Hook>());
    // Starts the level by its handler and needs no tap. The recorder already listens at this
    // point, so no event of the walks is missed.
    LevelHandlers::StartLevel();
    for (int i = 0; i < 300 && recorder->wins == 0; ++i) world.Step();
    ASSERT_EQ(recorder->wins, 1);
    EXPECT_EQ(recorder->jumps, 0);
    // After the last walk there is no next waypoint, and the current one becomes null.
    EXPECT_FALSE(player->PlayerMovment()->CurrentWaypoint());
    const Vector3 end = player->transform()->position();
    // The second walk runs from z 12 to 24, so past 20 the player is on its last quarter and did
    // not win at the joint between the walks.
    EXPECT_GT(end.z, 20.0f);
    world.Step(30);
    EXPECT_TRUE(engine::Equal(player->transform()->position(), end));
    EXPECT_EQ(recorder->wins, 1);
}

TEST(PlayerStart, TurnsToLookAlongAFirstWalkAlignedWithItsWay) {
    // A walk along +x far from the origin: its curve's direction taken as a point lies behind.
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(R"({"name": "Start", "objects": [
        {"name": "Way", "components": [{"type": "Way", "_fillPoints": true}], "children": [
            {"name": "Walk", "id": "w", "components": [{"type": "WalkPoint", "_viewMode": "ToWayAlign",
              "_walkPoints": ["#w/0", "#w/1", "#w/2", "#w/3"]}],
             "children": [{"name": "0", "transform": {"position": [40, 0, 40]}}, {"name": "1", "transform": {"position": [44, 0, 40]}},
                          {"name": "2", "transform": {"position": [48, 0, 40]}}, {"name": "3", "transform": {"position": [52, 0, 40]}}]}]},
        {"name": "Player", "components": [{"type": "Player", "_rotateOnStart": true},
            {"type": "PlayerMovment", "_currentWayPoint": "#w"}, {"type": "MoveController"}, {"type": "RotationController"}]}]})"));
    // The level is never started here: the turn comes from _rotateOnStart alone, within two
    // frames.
    world.Step(2);
    const Vector3 forward = world.Find("Player")->transform()->forward();
    // From (40, 0, 40) the point (1, 0, 0) lies towards (-39, 0, -40), which would give a dot
    // product of about -0.7; the direction itself gives 1.
    EXPECT_GT(engine::Dot(forward, Vector3(1, 0, 0)), 0.999f);
}

}  // namespace
