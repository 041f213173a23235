// The route's base: linking the waypoints under a way, the start and end order of the base
// operations, the shared look targets and the highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/route/PathWaypoints.h"
#include "game/route/ShootBacklight.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

// Looks the component up by its base type, so the same helper finds each path kind. A name that is
// not in the scene gives null.
Waypoint* WaypointOn(testing_support::TestWorld& w, const std::string& name) {
    engine::GameObject* go = w.Find(name);
    return go ? go->GetComponent<Waypoint>() : nullptr;
}

// An empty link becomes the word "none", so that a missing next waypoint can be compared, and
// printed on failure, like a name.
std::string NameOf(const engine::Ref<Waypoint>& w) { return w ? w->gameObject()->name() : "none"; }

// The order is depth first: W3, nested in W2, comes before W4, whose parent Plain carries no
// waypoint but is still searched. The inactive object is left out of both the list and the links,
// and the last waypoint has no next one. No step is made, so the linking has to be done once the
// scene is loaded.
TEST(WayTest, LinksNestedWaypointsInHierarchyOrderAndSkipsInactiveOnes) {
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(R"({"name": "Way", "objects": [{"name": "Way",
        "components": [{"type": "Way", "_fillPoints": true}], "children": [
          {"name": "W1", "components": [{"type": "AttractPoint"}]},
          {"name": "W2", "components": [{"type": "AttractPoint"}],
           "children": [{"name": "W3", "components": [{"type": "AttractPoint"}]}]},
          {"name": "Hidden", "active": false, "components": [{"type": "AttractPoint"}]},
          {"name": "Plain", "children": [{"name": "W4", "components": [{"type": "AttractPoint"}]}]}]}]})"));
    auto* way = world.Find("Way")->GetComponent<Way>();

    std::vector<std::string> order;
    for (auto& w : way->Waypoints()) order.push_back(NameOf(w));
    EXPECT_EQ(order, (std::vector<std::string>{"W1", "W2", "W3", "W4"}));
    EXPECT_EQ(NameOf(WaypointOn(world, "W1")->NextWaypoint()), "W2");
    EXPECT_EQ(NameOf(WaypointOn(world, "W2")->NextWaypoint()), "W3");
    EXPECT_EQ(NameOf(WaypointOn(world, "W3")->NextWaypoint()), "W4");
    EXPECT_EQ(NameOf(WaypointOn(world, "W4")->NextWaypoint()), "none");
}

// The link from W1 jumps over W2 on purpose. Linking by hierarchy order would give W2 here, so W3
// can only come from the scene data.
TEST(WayTest, WithoutFillPointsTheSceneLinksStayAndTheListStaysEmpty) {
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(R"({"name": "Way", "objects": [{"name": "Way",
        "components": [{"type": "Way"}], "children": [
          {"name": "W1", "components": [{"type": "AttractPoint", "_nextWaypoint": "#w3"}]},
          {"name": "W2", "components": [{"type": "AttractPoint"}]},
          {"name": "W3", "id": "w3", "components": [{"type": "AttractPoint"}]}]}]})"));
    EXPECT_TRUE(world.Find("Way")->GetComponent<Way>()->Waypoints().empty());
    EXPECT_EQ(NameOf(WaypointOn(world, "W1")->NextWaypoint()), "W3");
    EXPECT_EQ(NameOf(WaypointOn(world, "W2")->NextWaypoint()), "none");
}

// Reads a waypoint's progress while its start and end events are raised.
class ProgressProbe : public engine::Component {
public:
    // The probe hears every waypoint's events, not those of a chosen one, which is why the
    // handlers also store the pointer they were given.
    void Awake() override {
        WayHandlers::StartWaypoinEvent.Subscribe(this, &ProgressProbe::OnStart);
        WayHandlers::EndWaypointEvent.Subscribe(this, &ProgressProbe::OnEnd);
    }
    void OnDestroy() override {
        WayHandlers::StartWaypoinEvent.Unsubscribe(this, &ProgressProbe::OnStart);
        WayHandlers::EndWaypointEvent.Unsubscribe(this, &ProgressProbe::OnEnd);
    }
    // Copies the values during the event, since StartWay resets both fields after raising it and
    // they could not be read afterwards.
    void OnStart(Waypoint* w) {
        started.push_back(w);
        tAtStart = w->_currentT;
        assignedAtStart = w->_assigned;
    }
    void OnEnd(Waypoint* w) {
        ended.push_back(w);
        tAtEnd = w->_currentT;
        assignedAtEnd = w->_assigned;
    }
    std::vector<Waypoint*> started, ended;
    float tAtStart = -1, tAtEnd = -1;
    // The start flag defaults to false and the end flag to true, each the opposite of what a
    // waypoint holds while that event is raised, so a missed event shows up.
    bool assignedAtStart = false, assignedAtEnd = true;
};

TEST(WaypointTest, StartWayRaisesItsEventBeforeResettingTheProgress) {
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(R"({"name": "W", "objects": [
        {"name": "W1", "components": [{"type": "AttractPoint"}]}]})"));
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<ProgressProbe>();
    Waypoint* w = WaypointOn(world, "W1");
    // Progress and flag are given values left over from an earlier run. With a fresh waypoint's
    // values the test could not tell whether the event came before or after the reset.
    w->_currentT = 0.7f;
    w->_assigned = true;

    w->StartWay();

    ASSERT_EQ(probe->started, std::vector<Waypoint*>{w});
    EXPECT_FLOAT_EQ(probe->tAtStart, 0.7f);
    EXPECT_TRUE(probe->assignedAtStart);
    EXPECT_EQ(w->_currentT, 0.0f);
    EXPECT_FALSE(w->_assigned);
    EXPECT_TRUE(w->_started);
}

// The curve points are children of Shoot, so their world positions are shifted by (0, 2, 5): P0
// lies at (0, 2, 0) and P3 on the waypoint itself. Shoot and Attract name each other as next,
// which gives both of them a target for the mode that looks ahead.
constexpr const char* kLookScene = R"({"name": "Look", "objects": [
    {"name": "Origin", "id": "origin"},
    {"name": "Custom", "id": "custom", "transform": {"position": [7, 8, 9]}},
    {"name": "Shoot", "transform": {"position": [0, 2, 5]}, "components": [
        {"type": "ShootPoint", "_nextWaypoint": "#attract",
         "_flyPoints": ["#shoot/P0", "#shoot/P1", "#shoot/P2", "#shoot/P3"]}], "id": "shoot", "children": [
        {"name": "P0", "transform": {"position": [0, 0, -5]}}, {"name": "P1", "transform": {"position": [0, 3, -3]}},
        {"name": "P2", "transform": {"position": [0, 3, -1]}}, {"name": "P3", "transform": {"position": [0, 0, 0]}}]},
    {"name": "Attract", "id": "attract", "transform": {"position": [1, 2, 3]},
     "components": [{"type": "AttractPoint", "_nextWaypoint": "#shoot"}]}]})";

// The expected vector is not always a place: depending on the mode it is a world position, a
// direction along the curve or one of the sentinel values.
struct LookCase {
    const char* waypoint;
    Waypoint::ViewMode mode;
    const char* custom;  // the custom view point's object
    Vector3 expected;
};

class LookTarget : public ::testing::TestWithParam<LookCase> {};

// The step lets the waypoints start before they are asked. Mode and custom point are then set in
// each case, so the cases differ only in their parameters and a custom point is present even in
// the modes that must ignore it.
TEST_P(LookTarget, IsThePointOfTheModeOrASentinel) {
    testing_support::TestWorld world;
    ASSERT_TRUE(world.LoadJson(kLookScene));
    world.Step();
    Waypoint* w = WaypointOn(world, GetParam().waypoint);
    w->_viewMode = GetParam().mode;
    w->_customViewPoint = world.Find(GetParam().custom)->transform();
    EXPECT_TRUE(engine::Equal(w->GetLookTransform(), GetParam().expected))
        << GetParam().waypoint << " mode " << static_cast<int>(GetParam().mode);
}

using VM = Waypoint::ViewMode;
// For the aligned flight, p1 - p0 is (0, 3, 2), and three times that is (0, 9, 6); the parent's
// offset cancels out. An attract point has no curve, so the same mode gives its own position, (1,
// 2, 3). The custom point at the origin yields (0, 0, 0), the very value that stands for not
// turning, so the two cannot be told apart.
INSTANTIATE_TEST_SUITE_P(Modes, LookTarget,
                         ::testing::Values(LookCase{"Shoot", VM::ToNextPoint, "Custom", {1, 2, 3}},
                                           LookCase{"Shoot", VM::ToCurrentPoint, "Custom", {0, 2, 5}},
                                           LookCase{"Shoot", VM::ToCustomPoint, "Custom", {7, 8, 9}},
                                           // At t = 0 the curve's direction: 3 (p1 - p0).
                                           LookCase{"Shoot", VM::ToWayAlign, "Custom", {0, 9, 6}},
                                           LookCase{"Shoot", VM::Forward, "Custom", {0, 0, 1}},
                                           LookCase{"Shoot", VM::DontRotate, "Custom", {0, 0, 0}},
                                           // A custom point at the world origin reads as "do not turn".
                                           LookCase{"Shoot", VM::ToCustomPoint, "Origin", Waypoint::kLookDontRotate},
                                           LookCase{"Attract", VM::ToNextPoint, "Custom", {0, 2, 5}},
                                           LookCase{"Attract", VM::ToCurrentPoint, "Custom", {1, 2, 3}},
                                           LookCase{"Attract", VM::ToWayAlign, "Custom", {1, 2, 3}},
                                           LookCase{"Attract", VM::ToCustomPoint, "Custom", {7, 8, 9}},
                                           LookCase{"Attract", VM::Forward, "Custom", Waypoint::kLookForward},
                                           LookCase{"Attract", VM::DontRotate, "Custom", {0, 0, 0}}));

// Loads a highlight without a camera, so the countdown tests run with nothing to face; the tests
// about turning create their own cameras.
class Highlight : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(R"({"name": "Light", "objects": [{"name": "Light",
            "components": [{"type": "ShootBacklight", "_blinkImage": "#blink"}],
            "children": [{"name": "Blink", "id": "blink", "active": false}]}]})"));
        engine::Time::timeScale(1.0f);
        // Lets the component start before a test activates it and fixes the frame time at 0.02 s.
        world.Step(1, 0.02);
        light = world.Find("Light")->GetComponent<ShootBacklight>();
    }
    // Reads x alone as the measure of the countdown; the sign matters, since the scale runs
    // through negative values.
    float ScaleX() const { return light->transform()->localScale().x; }

    testing_support::TestWorld world;
    ShootBacklight* light = nullptr;
};

// The scale is negative throughout and rises towards zero. Six steps make 0.12 s, just past the
// wait, where it is still about -1. Another 87 steps, or 1.74 s, bring it to about -0.5, so the
// whole way takes about 3.5 s.
TEST_F(Highlight, CountsDownFromMinusOneTowardsZeroOverTheTimeToShoot) {
    light->Activate();
    EXPECT_TRUE(light->_isActive);
    EXPECT_TRUE(light->_blinkImage->activeSelf());
    world.Step(6, 0.02);  // past the 0.1 s wait
    EXPECT_NEAR(ScaleX(), -1.0f, 0.02f);

    world.Step(87, 0.02);  // half the time to shoot later
    EXPECT_NEAR(ScaleX(), -0.5f, 0.02f);
    // Two more seconds go beyond the end of the countdown. The scale then rests at minus
    // `_minScale`, in y as in x, and does not reach zero or change sign.
    world.Step(100, 0.02);
    EXPECT_FLOAT_EQ(ScaleX(), -light->_minScale);
    EXPECT_FLOAT_EQ(light->transform()->localScale().y, -light->_minScale);
}

// The light stands at the origin, so the direction to a camera at (10, 0, 0) is (1, 0, 0). The
// first check comes before any step, which means Activate itself must turn the light and not leave
// it to the next frame.
TEST_F(Highlight, FacesTheMainCameraEveryFrameWhileActive) {
    auto* camera = engine::GameObject::Create("Camera");
    camera->tag("MainCamera");
    camera->transform()->position({10, 0, 0});
    light->Activate();
    EXPECT_TRUE(engine::Equal(light->transform()->forward(), Vector3(1, 0, 0)));  // in the call

    camera->transform()->position({0, 0, -10});
    world.Step(1, 0.02);
    EXPECT_TRUE(engine::Equal(light->transform()->forward(), Vector3(0, 0, -1)));
    light->Deactivate();
    // The camera moves once more after Deactivate; the unchanged direction proves that the turning
    // ends with the highlight.
    camera->transform()->position({10, 0, 0});
    world.Step(1, 0.02);
    EXPECT_TRUE(engine::Equal(light->transform()->forward(), Vector3(0, 0, -1)));
}

// Goes through three ways of losing the camera: it loses its tag, is deactivated or is destroyed.
// The two cameras lie in different directions, so the forward vector tells which one the light has
// picked.
TEST_F(Highlight, TurnsToANewMainCameraWhenTheOneItFacedIsGoneOrNoLongerTheMainOne) {
    auto* first = engine::GameObject::Create("First");
    first->tag("MainCamera");
    first->transform()->position({10, 0, 0});
    light->Activate();
    ASSERT_TRUE(engine::Equal(light->transform()->forward(), Vector3(1, 0, 0)));

    auto* second = engine::GameObject::Create("Second");
    second->tag("MainCamera");
    second->transform()->position({0, 0, -10});
    first->tag("Untagged");
    world.Step(1, 0.02);
    EXPECT_TRUE(engine::Equal(light->transform()->forward(), Vector3(0, 0, -1)));

    // The first camera gets its tag back before the second is switched off, so there is a main
    // camera to change to in the next frame.
    first->tag("MainCamera");
    second->SetActive(false);
    world.Step(1, 0.02);
    EXPECT_TRUE(engine::Equal(light->transform()->forward(), Vector3(1, 0, 0)));

    second->SetActive(true);
    engine::Destroy(first);
    world.Step(2, 0.02);  // gone after the frame's end; the next frame looks again
    EXPECT_TRUE(engine::Equal(light->transform()->forward(), Vector3(0, 0, -1)));
}

// Forty steps are 0.8 s, well past the 0.1 s wait, so the scale is already changing when time
// stops. Thirty frames at time scale zero must then leave it where it was.
TEST_F(Highlight, HoldsStillAtTimeScaleZeroAndFreezesWhenDeactivated) {
    light->Activate();
    world.Step(40, 0.02);
    engine::Time::timeScale(0.0f);
    float held = ScaleX();
    world.Step(30, 0.02);
    EXPECT_FLOAT_EQ(ScaleX(), held);

    // Running on for ten frames before Deactivate separates the two halts: the scale must first
    // rise above the held value, and only then freeze for good while time keeps passing.
    engine::Time::timeScale(1.0f);
    world.Step(10, 0.02);
    light->Deactivate();
    float frozen = ScaleX();
    EXPECT_GT(frozen, held);
    world.Step(30, 0.02);
    EXPECT_FLOAT_EQ(ScaleX(), frozen);
    EXPECT_FALSE(light->_isActive);
    EXPECT_FALSE(light->_blinkImage->activeSelf());
}

}  // namespace
