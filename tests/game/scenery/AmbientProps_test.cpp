// The wind of the flights, the confetti of the win, the hostage of a fight point, and the
// segmented props and Bezier aid.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/frame/Handlers.h"
#include "game/route/FightWaypoints.h"
#include "game/route/Waypoint.h"
#include "game/scenery/BezierTest.h"
#include "game/scenery/Girl.h"
#include "game/scenery/ScalingObject.h"
#include "game/scenery/Wind.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace engine;
using game::ConfettiEffectss;
using game::Girl;
using game::Waypoint;
using game::Wind;
using Type = game::Waypoint::WaypointType;

/// A waypoint of a chosen kind that goes nowhere: the props only read its type.
class StubPoint : public Waypoint {
public:
    // Returns its own position without touching the progress or raising an end, so a test decides
    // alone which events occur.
    Vector3 GetWayTransform(float) override { return transform()->position(); }
    Vector3 GetLookTransform() override { return kLookForward; }
};

// The type is written after the component has been added, so the point is handed to the handlers
// only once this function has returned it.
StubPoint* MakePoint(Type type) {
    auto* point = GameObject::Create("Point")->AddComponent<StubPoint>();
    point->_type = type;
    return point;
}

// At 0.02 s a frame, ten steps are 0.2 s, less than the 0.5 s duration of the wind systems.
constexpr double kStep = 0.02;

// The wind hangs below a rider that can be moved, and both props have two particle systems each,
// so a prop that switches only its first system is noticed.
class AmbientProps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tw.LoadJson(R"({"name": "Air", "objects": [
            {"name": "Rider", "transform": {"position": [0, 10, 0]}, "children": [
                {"name": "Wind", "transform": {"position": [0, 1.6, 2]},
                 "components": [{"type": "Wind", "_windParticles": ["#gust", "#dust"]}],
                 "children": [
                    {"name": "Gust", "id": "gust", "components": [{"type": "ParticleSystem", "playOnAwake": false,
                                                                     "looping": false, "duration": 0.5}]},
                    {"name": "Dust", "id": "dust", "components": [{"type": "ParticleSystem", "playOnAwake": false,
                                                                     "looping": false, "duration": 0.5}]}]}]},
            {"name": "Confetti", "components": [{"type": "ConfettiEffectss", "_particles": ["#pink", "#gold"]}],
             "children": [
                {"name": "Pink", "id": "pink", "components": [{"type": "ParticleSystem", "looping": false,
                                                                 "bursts": [{"time": 0, "count": 5}]}]},
                {"name": "Gold", "id": "gold", "components": [{"type": "ParticleSystem", "looping": false,
                                                                 "bursts": [{"time": 0, "count": 5}]}]}]}]})"))
            << Log::Lines().back().text;
        wind = tw.Find("Wind")->GetComponent<Wind>();
        confetti = tw.Find("Confetti")->GetComponent<ConfettiEffectss>();
        // The props set themselves up during this step: the wind leaves its parent and the
        // confetti is hidden. The pointers taken above stay valid through it.
        tw.Step(1, kStep);
    }
    /// Whether every wind system loops and plays (true), or none loops (false); fails when mixed.
    bool WindOn() const {
        // Counts the systems that both loop and play. If at least one does, all must loop; if none
        // does, none may loop. A system that loops without playing therefore fails the check when
        // the count is zero.
        int on = 0;
        for (auto& p : wind->_windParticles) on += p->looping && p->isPlaying() ? 1 : 0;
        for (auto& p : wind->_windParticles) EXPECT_EQ(p->looping, on > 0);
        return on == static_cast<int>(wind->_windParticles.size());
    }
    // True only if every system is active and playing. False can still mean that some are shown,
    // so the test that needs them all hidden checks the objects one by one.
    bool ConfettiShown() const {
        int shown = 0;
        for (auto& p : confetti->_particles) shown += p->gameObject()->activeSelf() && p->isPlaying() ? 1 : 0;
        return shown == static_cast<int>(confetti->_particles.size());
    }

    testing_support::TestWorld tw;
    Wind* wind = nullptr;
    ConfettiEffectss* confetti = nullptr;
};

TEST_F(AmbientProps, TheWindBlowsAtShootAndAttractPointsAndDiesDownAtWalksAndFights) {
    ASSERT_FALSE(WindOn());
    // The order of the cases matters, because an AttractEnemyPoint leaves the wind as it is: after
    // a ShootPoint it stays on, after a WalkPoiint it stays off. Reordering the list would change
    // what is expected of these entries.
    struct Case {
        Type type;
        bool on;
    } route[] = {{Type::ShootPoint, true},        {Type::AttractEnemyPoint, true}, {Type::WalkPoiint, false},
                 {Type::AttractEnemyPoint, false}, {Type::AttractPoint, true},      {Type::FightPoint, false}};
    for (const Case& c : route) {
        SCOPED_TRACE(static_cast<int>(c.type));
        game::WayHandlers::StartWaypoint(MakePoint(c.type));
        // Checked before the step, so the wind has to react within the event call and not in a
        // later frame.
        EXPECT_EQ(WindOn(), c.on);
        tw.Step(10, kStep);
    }
    // Off only ends the looping: the particles under way run out instead of vanishing.
    game::WayHandlers::StartWaypoint(MakePoint(Type::ShootPoint));
    // Gives the systems 0.2 s to emit, since the comparison below would mean nothing with no
    // particles in the air.
    tw.Step(10, kStep);
    auto* gust = wind->_windParticles[0].get();
    const int flying = gust->particleCount();
    ASSERT_GT(flying, 0);
    game::WayHandlers::StartWaypoint(MakePoint(Type::WalkPoiint));
    // No frame passes between the two counts, so the number can differ only if switching off
    // clears the particles.
    EXPECT_EQ(gust->particleCount(), flying);
}

// The wind leaves an anchor named WindsTransforms under its old parent and detaches itself, then
// copies the anchor's position each frame. The anchor starts where the wind stood: 10 + 1.6 gives
// the height 11.6.
TEST_F(AmbientProps, TheWindFollowsItsParentsMovementButNotItsTurning) {
    Transform* rider = tw.Find("Rider")->transform();
    Transform* anchor = rider->Find("WindsTransforms");
    ASSERT_TRUE(anchor);
    EXPECT_EQ(wind->_startTransform.get(), anchor);
    EXPECT_EQ(wind->transform()->parent(), nullptr);
    EXPECT_TRUE(Equal(anchor->position(), Vector3(0, 11.6f, 2)));

    rider->position(Vector3(5, 12, 30));
    rider->rotation(Euler(Vector3(0, 90, 0)));
    tw.Step(1, kStep);
    // The rider's turn swings the anchor round him, so the wind is compared with the anchor and
    // not with the rider plus a fixed offset. Its own rotation must stay the identity.
    EXPECT_TRUE(Equal(wind->transform()->position(), anchor->position()));
    EXPECT_TRUE(Equal(wind->transform()->rotation(), Quaternion(1, 0, 0, 0)));
}

TEST_F(AmbientProps, AWinOrADefeatTakesTheWindAwayButOnlyTheWinShowsConfetti) {
    EXPECT_FALSE(ConfettiShown());
    // The scene leaves the confetti objects active, so it is the component that has to hide them
    // at the start.
    for (auto& p : confetti->_particles) EXPECT_FALSE(p->gameObject()->activeSelf());
    game::WayHandlers::StartWaypoint(MakePoint(Type::ShootPoint));
    game::LevelHandlers::DefeatLevelEvent.Raise();
    EXPECT_FALSE(wind->gameObject()->activeSelf());
    tw.Step(5, kStep);
    EXPECT_FALSE(ConfettiShown()) << "confetti is for the win only";

    // The defeat has already switched the wind off. Without turning it on again, the check after
    // the win would pass even if the win did nothing to it.
    wind->gameObject()->SetActive(true);
    game::LevelHandlers::WinLevelEvent.Raise();
    EXPECT_FALSE(wind->gameObject()->activeSelf());
    EXPECT_TRUE(ConfettiShown());
    // The bursts are due at time 0 but need simulated time to come out, hence the two frames
    // before counting.
    tw.Step(2, kStep);
    int particles = 0;
    for (auto& p : confetti->_particles) particles += p->particleCount();
    EXPECT_GT(particles, 0);
}

// Destroy takes effect at the end of the frame, so a step must pass before the events are raised.
// A handler that was still subscribed would then be called on a component that is gone. The error
// count is compared with the one from just before, so earlier messages do not matter.
TEST_F(AmbientProps, ADestroyedWindAndConfettiNoLongerListen) {
    Destroy(wind->gameObject());
    Destroy(confetti->gameObject());
    tw.Step(1, kStep);
    const int errors = Log::Errors();
    game::WayHandlers::StartWaypoint(MakePoint(Type::ShootPoint));
    game::LevelHandlers::WinLevelEvent.Raise();
    EXPECT_EQ(Log::Errors(), errors) << Log::Lines().back().text;
}

// The girl is a child of the second fight point at x = 10, so her world position is (10, 0.5, 8).
// The first fight point exists only to end without freeing her.
class Hostage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tw.LoadJson(R"({"name": "Rescue", "objects": [
            {"name": "First", "id": "first", "components": [{"type": "FightPoint"}]},
            {"name": "Last", "id": "last", "transform": {"position": [10, 0, 0]},
             "components": [{"type": "FightPoint"}],
             "children": [
                {"name": "Girl", "transform": {"position": [0, 0.5, 8]},
                 "components": [{"type": "Animator", "controller": "animators/Girl"},
                                {"type": "Girl", "_winFace": "Materials/Faces/Stylized/Alive/AliveFace0",
                                 "_face": "#face", "_fightPoint": "#last"}],
                 "children": [{"name": "Face", "id": "face",
                               "components": [{"type": "MeshRenderer", "mesh": "Quad",
                                               "materials": ["Materials/Figure/Face"]}]}]}]}]})"))
            << Log::Lines().back().text;
        girl = tw.Find("Girl")->GetComponent<Girl>();
        tw.Step(1, kStep);
    }
    // Reads the shared material, so the tests can compare it by identity with a loaded asset or
    // with `_winFace`.
    Material* ShownFace() const { return girl->_face->sharedMaterial(); }

    testing_support::TestWorld tw;
    Girl* girl = nullptr;
};

TEST_F(Hostage, IsFreedOnlyByTheEndOfHerOwnFightPoint) {
    ASSERT_TRUE(girl->_animator);
    EXPECT_TRUE(girl->_animator->GetBool("Locked"));
    // She looks at her fight point, level: from (10, 0.5, 8) towards (10, 0.5, 0).
    EXPECT_TRUE(Equal(girl->transform()->forward(), Vector3(0, 0, -1)));

    // One foreign end comes from a point of the same kind and one from another kind, so neither
    // the event alone nor the type of the point is enough to free her.
    game::WayHandlers::EndWaypoint(tw.Find("First")->GetComponent<game::FightPoint>());
    game::WayHandlers::EndWaypoint(MakePoint(Type::WalkPoiint));
    EXPECT_TRUE(girl->_loced);
    EXPECT_EQ(ShownFace(), Assets::Load<Material>("Materials/Figure/Face"));
    EXPECT_TRUE(girl->_animator->GetBool("Locked"));

    // The end of her own point must change all three together: the flag, the face and the
    // animator's Locked value.
    game::WayHandlers::EndWaypoint(tw.Find("Last")->GetComponent<game::FightPoint>());
    EXPECT_FALSE(girl->_loced);
    EXPECT_EQ(ShownFace(), girl->_winFace.get());
    EXPECT_FALSE(girl->_animator->GetBool("Locked"));
}

TEST(HostageLevels, TheLastFightOfLevels6And7HoldsAHostage) {
    for (const char* level : {"Level6", "Level7"}) {
        SCOPED_TRACE(level);
        // Created inside the loop, so each level is loaded into a world of its own and the search
        // by type cannot find the girl of the level before.
        testing_support::TestWorld tw;
        ASSERT_TRUE(tw.Load(level));
        auto* girl = FindObjectOfType<Girl>();
        ASSERT_TRUE(girl);
        ASSERT_TRUE(girl->_fightPoint && girl->_face && girl->_winFace);
        // The route's points stand under the way in route order.
        std::vector<game::FightPoint*> fights = FindObjectOfType<game::Way>()->GetComponentsInChildren<game::FightPoint>();
        // With a single fight point the last would also be the first, and the comparison below
        // could not show that the right one was chosen.
        ASSERT_GE(fights.size(), 2u);
        game::FightPoint* last = fights.back();
        EXPECT_EQ(girl->_fightPoint.get(), last);
        EXPECT_TRUE(girl->_loced);
    }
}

// The holder stands at (3, 0, 0) with scale 2, so world and local values differ. To keep its world
// place, the segment must end up with the local position (1, 0.5, 0) and local scale (0.5, 0.5,
// 2). Had it been parented first and given (5, 1, 0) as a local position, it would land at (13, 2,
// 0).
TEST(ScalingProps, TheObjectTakesItselfOffAndAnElementIsPlacedInTheWorldBeforeItIsParented) {
    testing_support::TestWorld tw;
    GameObject* prop = GameObject::Create("Pipe");
    prop->AddComponent<game::ScalingObject>();
    GameObject* holder = GameObject::Create("Holder");
    holder->transform()->position(Vector3(3, 0, 0));
    holder->transform()->localScale(Vector3(2, 2, 2));
    auto* segment = GameObject::Create("Segment")->AddComponent<game::ScalingElement>();
    tw.Step(1, kStep);
    // The component is looked up again through its object, because a pointer kept from
    // AddComponent would be dangling by now.
    EXPECT_EQ(prop->GetComponent<game::ScalingObject>(), nullptr);

    const Quaternion turn = Euler(Vector3(0, 90, 0));
    segment->Initialize(Vector3(5, 1, 0), Vector3(1, 1, 4), turn, holder->transform());
    EXPECT_EQ(segment->transform()->parent(), holder->transform());
    EXPECT_TRUE(Equal(segment->transform()->position(), Vector3(5, 1, 0)));
    EXPECT_TRUE(Equal(segment->transform()->rotation(), turn));
    EXPECT_TRUE(Equal(segment->transform()->lossyScale(), Vector3(1, 1, 4)));
}

// At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8: x is 3/8 of 8 plus 1/8 of 8, which is 4, and y
// is twice 3/8 of 4, which is 3. The derivative there is (12, 0, 0), so the object faces along x.
TEST(BezierTest, PutsItsObjectOnTheCurveTurnedAlongIt) {
    testing_support::TestWorld tw;
    auto* aid = GameObject::Create("Aid")->AddComponent<game::BezierTest>();
    const Vector3 p[] = {{0, 0, 0}, {0, 4, 0}, {8, 4, 0}, {8, 0, 0}};
    // Holds the addresses of the four references, so the loop can fill the fields themselves;
    // copies of the references would leave the component without points.
    Ref<Transform>* nodes[] = {&aid->_p0, &aid->_p1, &aid->_p2, &aid->_p3};
    for (int i = 0; i < 4; ++i) {
        GameObject* n = GameObject::Create("P" + std::to_string(i));
        n->transform()->position(p[i]);
        *nodes[i] = n->transform();
    }
    aid->_t = 0.5f;
    tw.Step(1, kStep);
    EXPECT_TRUE(Equal(aid->transform()->position(), Vector3(4, 3, 0)));
    EXPECT_TRUE(Equal(aid->transform()->forward(), Vector3(1, 0, 0)));
}

}  // namespace
