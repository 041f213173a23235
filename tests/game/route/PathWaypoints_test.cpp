// The path kinds: where each ends, how fast it advances, and what it does when the hook connects.
#include "game/route/PathWaypoints.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "game/route/ShootBacklight.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

// Four control points 10 units apart along z: a path of length 30 for both curve kinds.
constexpr const char* kScene = R"({"name": "Paths", "objects": [
    {"name": "Player", "id": "player", "transform": {"position": [0, 0, -20]}, "components": [{"type": "Player"}]},
    {"name": "Shoot", "id": "shoot", "components": [
        {"type": "ShootPoint", "_backlight": "#shoot/Light",
         "_flyPoints": ["#shoot/P0", "#shoot/P1", "#shoot/P2", "#shoot/P3"]}], "children": [
        {"name": "P0", "transform": {"position": [0, 0, 0]}}, {"name": "P1", "transform": {"position": [0, 0, 10]}},
        {"name": "P2", "transform": {"position": [0, 0, 20]}}, {"name": "P3", "transform": {"position": [0, 0, 30]}},
        {"name": "Light", "components": [{"type": "ShootBacklight", "_blinkImage": "#shoot/Light/Blink"}],
         "children": [{"name": "Blink", "active": false}]}]},
    {"name": "Walk", "id": "walk", "components": [
        {"type": "WalkPoint", "_walkPoints": ["#walk/P0", "#walk/P1", "#walk/P2", "#walk/P3"]}], "children": [
        {"name": "P0", "transform": {"position": [0, 0, 0]}}, {"name": "P1", "transform": {"position": [0, 0, 10]}},
        {"name": "P2", "transform": {"position": [0, 0, 20]}}, {"name": "P3", "transform": {"position": [0, 0, 30]}}]},
    {"name": "Attract", "transform": {"position": [0, 0, 50]}, "components": [
        {"type": "AttractPoint", "_stopDistance": 0.5, "_backlight": "#attractLight"}]},
    {"name": "AttractLight", "id": "attractLight", "components": [
        {"type": "ShootBacklight", "_blinkImage": "#attractBlink"}],
     "children": [{"name": "Blink", "id": "attractBlink", "active": false}]}]})";

// Records the state of a waypoint at the moment its end is raised. The tests need the snapshot
// because `_assigned` changes right after the event, so reading the waypoint once the call has
// returned would show only the later value.
class EndLog : public engine::Component {
public:
    // Subscribing in Awake and unsubscribing in OnDestroy with the same object and method keeps
    // the shared event from holding a handler of a component that is gone.
    void Awake() override { WayHandlers::EndWaypointEvent.Subscribe(this, &EndLog::OnEnd); }
    void OnDestroy() override { WayHandlers::EndWaypointEvent.Unsubscribe(this, &EndLog::OnEnd); }
    void OnEnd(Waypoint* w) {
        ends.push_back(w);
        tAtEnd = w->_currentT;
        assignedAtEnd = w->_assigned;
    }
    std::vector<Waypoint*> ends;
    // Both defaults are values the tests do not accept, so an end that never arrives cannot pass
    // for a correct one.
    float tAtEnd = -1;
    bool assignedAtEnd = true;
};

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(kScene));
        // The time scale is set by a static call and not through the world, so the fixture puts it
        // to 1 itself and does not rely on what ran before.
        engine::Time::timeScale(1.0f);
        world.Step(1, 0.02);  // the kinds' starts; frame time 0.02 s from here on
        shoot = world.Find("Shoot")->GetComponent<ShootPoint>();
        walk = world.Find("Walk")->GetComponent<WalkPoint>();
        attract = world.Find("Attract")->GetComponent<AttractPoint>();
        // The tests ask for path positions without stepping the world again, so the log has to be
        // subscribed by the time AddComponent returns.
        log = engine::GameObject::Create("EndLog")->AddComponent<EndLog>();
    }
    void MovePlayer(Vector3 p) { world.Find("Player")->transform()->position(p); }

    testing_support::TestWorld world;
    ShootPoint* shoot = nullptr;
    WalkPoint* walk = nullptr;
    AttractPoint* attract = nullptr;
    EndLog* log = nullptr;
};

// Three gaps of 10 units give the length 30. An attract point has no control points, so its own
// transform serves as both its first and its last point.
TEST_F(Paths, EachKindSetsItsTypeEndsAndPathLengthAtStart) {
    EXPECT_EQ(shoot->Type(), Waypoint::WaypointType::ShootPoint);
    EXPECT_EQ(walk->Type(), Waypoint::WaypointType::WalkPoiint);
    EXPECT_EQ(attract->Type(), Waypoint::WaypointType::AttractPoint);
    EXPECT_FLOAT_EQ(shoot->_wayDistance, 30.0f);
    EXPECT_FLOAT_EQ(walk->_wayDistance, 30.0f);
    EXPECT_EQ(shoot->FirstPoint()->gameObject()->name(), "P0");
    EXPECT_EQ(walk->LastPoint()->position(), Vector3(0, 0, 30));
    EXPECT_EQ(attract->FirstPoint().get(), attract->transform());
    EXPECT_EQ(attract->LastPoint().get(), attract->transform());
}

// GetWayTransform both returns a position and advances `_currentT`, so repeated calls stand in for
// frames. The limit of 200 calls turns a path that never ends into a failed assertion instead of
// an endless loop.
TEST_F(Paths, AShootPointEndsOnceBetweenNinetyFivePercentAndTheEnd) {
    shoot->StartWay();
    std::vector<Vector3> asked;
    for (int i = 0; i < 200 && log->ends.empty(); ++i) asked.push_back(shoot->GetWayTransform(25));
    ASSERT_EQ(log->ends.size(), 1u);
    EXPECT_GE(log->tAtEnd, 0.95f);
    EXPECT_LT(log->tAtEnd, 1.0f);
    EXPECT_FALSE(log->assignedAtEnd);  // raised before the flag changes
    EXPECT_TRUE(shoot->_assigned);
    // Evenly spaced control points make z equal to 30 t, so 0.95 lies at z = 28.5. The ending call
    // recorded a t of at least 0.95 yet returned a z below 28.5, which shows that the position is
    // taken before t advances.
    EXPECT_LT(asked.back().z, 0.95f * 30.0f);  // the last stretch of the curve is never asked for

    // With `_assigned` now set, a further call must leave the count at one.
    shoot->GetWayTransform(25);
    EXPECT_EQ(log->ends.size(), 1u);
}

// Both paths are 30 long and get the same speed and frame time, so the ratio of their progress
// after one call is purely the difference between the kinds.
TEST_F(Paths, AWalkPointEndsExactlyAtOneAndAdvancesEightTimesAsFastAsAFlight) {
    shoot->StartWay();
    walk->StartWay();
    shoot->GetWayTransform(5);
    walk->GetWayTransform(5);
    EXPECT_FLOAT_EQ(walk->_currentT, 8.0f * shoot->_currentT);

    for (int i = 0; i < 200 && log->ends.empty(); ++i) walk->GetWayTransform(5);
    // Comparing the whole list also proves that the flight, which was advanced once, has not ended
    // too.
    ASSERT_EQ(log->ends, std::vector<Waypoint*>{walk});
    EXPECT_EQ(log->tAtEnd, 1.0f);
    EXPECT_FALSE(log->assignedAtEnd);  // the base end raises before the flag changes
    EXPECT_TRUE(walk->_assigned);
    EXPECT_EQ(walk->GetWayTransform(5), Vector3(0, 0, 30));  // t = 1 is the path's end
}

// The attract point stands at z = 50 with a stop distance of 0.5. The player at 49.4 is 0.6 away
// and raises nothing; at 49.6 he is 0.4 away and each of the three calls raises the end, because
// this kind does not set `_assigned`.
TEST_F(Paths, AnAttractPointRaisesItsEndEveryTimeItIsAskedWithinItsStopDistance) {
    attract->StartWay();
    MovePlayer({0, 0, 49.4f});
    EXPECT_EQ(attract->GetWayTransform(10), Vector3(0, 0, 50));
    EXPECT_TRUE(log->ends.empty());

    MovePlayer({0, 0, 49.6f});
    attract->GetWayTransform(10);
    attract->GetWayTransform(10);
    attract->GetWayTransform(10);
    EXPECT_EQ(log->ends.size(), 3u);
    EXPECT_FALSE(attract->_assigned);
    EXPECT_TRUE(attract->_backlight->_isActive);  // the highlight goes off only through the hook
}

// The walk point has no highlight in the scene, so starting it along with the others also checks
// that its start gets by without one.
TEST_F(Paths, AimedKindsLightTheirHighlightWhenTheyStart) {
    shoot->StartWay();
    attract->StartWay();
    walk->StartWay();
    EXPECT_TRUE(shoot->_backlight->_isActive);
    EXPECT_TRUE(attract->_backlight->_isActive);
    attract->HookAssigned();
    EXPECT_FALSE(attract->_backlight->_isActive);
}

TEST_F(Paths, TheHookMovesACurvesFirstPointToThePlayerAndPutsTheHighlightOut) {
    MovePlayer({3, 4, -5});
    shoot->StartWay();
    shoot->HookAssigned();
    walk->HookAssigned();
    EXPECT_EQ(shoot->FirstPoint()->position(), Vector3(3, 4, -5));
    EXPECT_EQ(walk->FirstPoint()->position(), Vector3(3, 4, -5));
    EXPECT_FALSE(shoot->_backlight->_isActive);
    // From (3, 4, -5) to P1 is about 15.8, so the straight legs would now add up to about 35.8.
    // The stored length stays 30, the value taken at the start.
    EXPECT_FLOAT_EQ(shoot->_wayDistance, 30.0f);  // not measured again
    // At t = 0 a curve yields its first control point, so the first position asked for is the
    // place where the player was hooked.
    EXPECT_EQ(shoot->GetWayTransform(25), Vector3(3, 4, -5));
}

// Only two of the four points are given. The error is counted after the start and before any
// position is asked for, and the path then falls back to the waypoint's own position.
TEST(PathWaypointsTest, ACurveWithTooFewPointsLogsOnceAndHoldsThePlayerAtThePoint) {
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(R"({"name": "Short", "objects": [{"name": "Shoot", "id": "s",
        "transform": {"position": [1, 2, 3]},
        "components": [{"type": "ShootPoint", "_flyPoints": ["#s/A", "#s/B"]}],
        "children": [{"name": "A"}, {"name": "B"}]}]})"));
    world.Step();
    auto* shoot = world.Find("Shoot")->GetComponent<ShootPoint>();
    EXPECT_EQ(engine::Log::Errors("needs four points in _flyPoints"), 1);
    EXPECT_EQ(shoot->GetWayTransform(25), Vector3(1, 2, 3));
}

}  // namespace
