// The fight waypoints with real enemies: the enemies turned to the point, the start, end and event
// orders, deaths (two in one frame, one of another point's enemy), a point without enemies, a
// weapon that cannot be given yet, the look targets; the attract-enemy point's fight beginning once
// near the point, its slow motion, and its end 0.7 s after its enemy's death.
#include "game/route/FightWaypoints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/enemies/Enemy.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Hand.h"
#include "game/player/Player.h"
#include "game/player/PlayerFightController.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace engine;
using namespace game;

constexpr double kStep = 0.02;

/// Writes down the route's and the fight's news in order, with the game time of each.
class Journal : public Component {
public:
    // The handlers' events belong to no single waypoint, so the journal records news from
    // whichever point raises it, and entries carry the object's name to tell them apart.
    void Awake() override {
        WayHandlers::StartWaypoinEvent.Subscribe(this, &Journal::StartWay);
        WayHandlers::EndWaypointEvent.Subscribe(this, &Journal::EndWay);
        FIghtHandlers::StartFightEvent.Subscribe(this, &Journal::StartFight);
        FIghtHandlers::EndFightEvent.Subscribe(this, &Journal::EndFight);
    }
    // The events are reached through the handler classes and not through the scene, so the journal
    // takes itself off them before it goes; otherwise they would keep a subscriber that no longer
    // exists.
    void OnDestroy() override {
        WayHandlers::StartWaypoinEvent.Unsubscribe(this, &Journal::StartWay);
        WayHandlers::EndWaypointEvent.Unsubscribe(this, &Journal::EndWay);
        FIghtHandlers::StartFightEvent.Unsubscribe(this, &Journal::StartFight);
        FIghtHandlers::EndFightEvent.Unsubscribe(this, &Journal::EndFight);
    }
    // The tests compare these texts exactly: a kind, then the object's name, as in "start way
    // Point". Renaming an object in the scene changes the expected entries.
    void StartWay(Waypoint* w) { Add("start way " + w->gameObject()->name()); }
    void EndWay(Waypoint* w) { Add("end way " + w->gameObject()->name()); }
    void StartFight(Waypoint* w) { Add("start fight " + w->gameObject()->name()); }
    void EndFight(Waypoint* w) { Add("end fight " + w->gameObject()->name()); }
    // Pushes to both lists together, so index i in times belongs to index i in events. TimeOf
    // relies on this.
    void Add(const std::string& what) {
        events.push_back(what);
        times.push_back(Time::time());
    }
    // Gives the time of the first matching entry, or -1 if there is none. Tests also use the -1 to
    // show that something has not happened.
    float TimeOf(const std::string& what) const {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == what) return times[i];
        return -1;
    }
    std::vector<std::string> events;
    std::vector<float> times;
};

class FightPoints : public ::testing::Test {
protected:
    // The settings are reset before the scene loads, so values changed by an earlier test cannot
    // reach its components. The journal is made after the first two frames and holds no news from
    // them.
    void SetUp() override {
        FlySettings::ResetToDefaults();
        // Scene() is virtual and SetUp runs on the finished object, so a derived fixture's scene
        // is the one loaded here.
        ASSERT_TRUE(world.LoadJson(Scene())) << Log::Lines().back().text;
        world.Step(2, kStep);
        Time::timeScale(1.0f);
        journal = GameObject::Create("Journal")->AddComponent<Journal>();
        point = world.Find("Point")->GetComponent<FightPoint>();
        attract = world.Find("Attract")->GetComponent<AttractEnemyPoint>();
        player = world.Find("Player")->GetComponent<Player>();
        left = world.Find("Left")->GetComponent<Enemy>();
        right = world.Find("Right")->GetComponent<Enemy>();
        lone = world.Find("Lone")->GetComponent<Enemy>();
    }
    // The time scale is shared by the whole process, and the attract-enemy test changes it;
    // putting it back keeps later tests at normal speed.
    void TearDown() override { Time::timeScale(1.0f); }

    // A fight point with two enemies from either side, ahead of the player's stand-in body; an
    // attract-enemy point further on with an enemy of its own; an empty fight point.
    virtual std::string Scene() {
        // References such as "#left" go by id, while the tests look objects up by name ("Left").
        // WeaponPoint searches this text for the point's "_enemies" entry, so its exact spelling
        // and spacing must stay in step with the search string there.
        return R"({"name": "FightPoints", "objects": [
            {"name": "Level", "components": [{"type": "TimeController"}]},
            {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
            {"name": "Player", "transform": {"position": [0, 0, -2]}, "components": [{"type": "Player"}]},
            {"name": "Point", "transform": {"position": [0, 0, 0]},
             "components": [{"type": "FightPoint", "_enemies": ["#left", "#right"], "_nextWaypoint": "#attract"}]},
            {"prefab": "prefabs/Enemy", "id": "left", "name": "Left", "transform": {"position": [-9, 0, 9]}},
            {"prefab": "prefabs/Enemy", "id": "right", "name": "Right", "transform": {"position": [9, 0, 12]}},
            {"name": "Attract", "id": "attract", "transform": {"position": [0, 0, 30]},
             "components": [{"type": "AttractEnemyPoint", "_enemy": "#lone"}]},
            {"prefab": "prefabs/Enemy", "id": "lone", "name": "Lone", "transform": {"position": [0, 0, 40]}},
            {"name": "Empty", "transform": {"position": [0, 0, 50]}, "components": [{"type": "FightPoint"}]}]})";
    }
    // An enemy without an animator counts as not walking.
    bool Walking(Enemy* e) { return e->_animator && e->_animator->GetBool("Move"); }
    // The default limit of 600 frames is 12 s at 0.02 s a frame. The result tells whether the
    // condition was met, so callers assert on it.
    template <class F>
    bool StepUntil(F done, int maxFrames = 600) {
        return world.StepUntil(done, maxFrames, kStep);
    }

    testing_support::TestWorld world;
    Journal* journal = nullptr;
    FightPoint* point = nullptr;
    AttractEnemyPoint* attract = nullptr;
    Player* player = nullptr;
    Enemy *left = nullptr, *right = nullptr, *lone = nullptr;
};

TEST_F(FightPoints, TheEnemiesFaceThePointLevelAndWaitForItsStart) {
    EXPECT_EQ(point->Type(), Waypoint::WaypointType::FightPoint);
    EXPECT_EQ(point->FirstPoint(), point->transform());
    EXPECT_EQ(point->LastPoint(), point->transform());
    // The direction is the point minus the enemy: the point is at the origin and Left at (-9, 0,
    // 9), which gives (9, 0, -9) before normalizing. Right, at (9, 0, 12), gives (-9, 0, -12).
    EXPECT_TRUE(Equal(left->transform()->forward(), Normalize(Vector3(9, 0, -9))));
    EXPECT_TRUE(Equal(right->transform()->forward(), Normalize(Vector3(-9, 0, -12))));
    world.Step(30, kStep);
    EXPECT_FALSE(Walking(left));
    EXPECT_FALSE(Walking(right));
    EXPECT_TRUE(Equal(point->GetWayTransform(5), point->transform()->position()));
}

TEST_F(FightPoints, StartRaisesTheWaypointThenTheFightAndSetsEveryEnemyOff) {
    point->StartWay();
    // No frame is stepped in between, so both events must be raised inside StartWay itself, the
    // waypoint's before the fight's.
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Point", "start fight Point"}));
    EXPECT_TRUE(Walking(left));
    EXPECT_TRUE(Walking(right));
    // Lone belongs to the attract-enemy point, so this point's start must leave it standing.
    EXPECT_FALSE(Walking(lone));
}

TEST_F(FightPoints, TwoDeathsInOneFrameEndThePointOnceAfterTheDelayWithTheFightsEndRightAfter) {
    point->StartWay();
    world.Step(5, kStep);
    // Both kills fall between two frames. The list must shrink within each Kill call, from 2 to 1
    // to 0, without waiting for a step.
    left->Kill();
    EXPECT_EQ(point->Enemies().size(), 1u);
    right->Kill();
    EXPECT_TRUE(point->Enemies().empty());
    const float diedAt = Time::time();

    world.StepSeconds(2.0, kStep);
    // Comparing the whole list also shows that the second death brings no second ending: there are
    // exactly four entries after 2 s.
    EXPECT_EQ(journal->events,
              (std::vector<std::string>{"start way Point", "start fight Point", "end way Point", "end fight Point"}));
    // The end comes half a second after the last death; the tolerance leaves room for one 0.02 s
    // frame.
    EXPECT_NEAR(journal->TimeOf("end way Point") - diedAt, 0.5f, 0.03f);
    // Exact equality is intended: game time stands still within a frame, so equal times mean that
    // both ends were raised in the same one.
    EXPECT_EQ(journal->TimeOf("end fight Point"), journal->TimeOf("end way Point"));
    EXPECT_TRUE(point->_ended);
    EXPECT_TRUE(point->_assigned);
}

TEST_F(FightPoints, OnlyItsOwnEnemiesCountAndAStillLivingOneKeepsThePointOn) {
    point->StartWay();
    lone->Kill();
    left->Kill();
    // Four times the half-second end delay, so an end wrongly set off by either death would have
    // been recorded by now.
    world.StepSeconds(2.0, kStep);
    EXPECT_EQ(point->Enemies().size(), 1u);
    EXPECT_EQ(journal->TimeOf("end way Point"), -1);
}

// The end follows from an enemy's death, and with no enemies there is none to set it off. Such a
// point therefore holds up its route unless something else moves it on.
TEST_F(FightPoints, APointWithoutEnemiesStartsItsFightAndNeverEnds) {
    auto* empty = world.Find("Empty")->GetComponent<FightPoint>();
    empty->StartWay();
    world.StepSeconds(5.0, kStep);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Empty", "start fight Empty"}));
}

TEST_F(FightPoints, ADestroyedPointNoLongerHearsItsEnemies) {
    Destroy(point->gameObject());
    // The frame lets the destruction take effect before the kills. The error count is read after
    // it, so the comparison covers the deaths and the second that follows them.
    world.Step(1, kStep);
    const int errors = Log::Errors();
    left->Kill();
    right->Kill();
    world.StepSeconds(1.0, kStep);
    EXPECT_EQ(Log::Errors(), errors);
}

TEST_F(FightPoints, LooksByItsViewMode) {
    struct Case {
        Waypoint::ViewMode mode;
        Vector3 expected;
    };
    const Vector3 custom(3, 4, 5);
    GameObject* node = GameObject::Create("Custom");
    node->transform()->position(custom);
    point->_customViewPoint = node->transform();
    // Moved off the origin so that ToCurrentPoint cannot be confused with the modes that answer
    // zero. The next point, Attract, stays at (0, 0, 30).
    point->transform()->position({1, 0, 2});
    // The answers are of different kinds: the first three modes give a position, Forward gives the
    // direction (0, 0, 1), and ToWayAlign and DontRotate give a zero vector.
    for (const Case& c :
         {Case{Waypoint::ViewMode::ToNextPoint, Vector3(0, 0, 30)},
          Case{Waypoint::ViewMode::ToCurrentPoint, Vector3(1, 0, 2)}, Case{Waypoint::ViewMode::ToCustomPoint, custom},
          Case{Waypoint::ViewMode::Forward, Vector3(0, 0, 1)}, Case{Waypoint::ViewMode::ToWayAlign, Vector3(0, 0, 0)},
          Case{Waypoint::ViewMode::DontRotate, Vector3(0, 0, 0)}}) {
        point->_viewMode = c.mode;
        EXPECT_TRUE(Equal(point->GetLookTransform(), c.expected)) << static_cast<int>(c.mode);
    }
}

TEST_F(FightPoints, AnAttractEnemyFightBeginsOnceNearThePointInSlowMotionAndEndsAfterItsEnemysDeath) {
    EXPECT_EQ(attract->Type(), Waypoint::WaypointType::AttractEnemyPoint);
    attract->StartWay();
    EXPECT_EQ(journal->events, std::vector<std::string>{"start way Attract"});
    // The player is pulled towards the enemy, not the point.
    EXPECT_TRUE(Equal(attract->GetWayTransform(5), lone->transform()->position()));
    // The player is still at z = -2, 32 units short of the point, so the waypoint has started but
    // its fight must not.
    world.Step(10, kStep);
    EXPECT_FALSE(attract->_isActivated);
    EXPECT_FALSE(Walking(lone));

    // Puts the player 0.4 units from the point at z = 30, near enough to begin the fight.
    player->transform()->position({0, 0, 29.6f});
    world.Step(2, kStep);  // the next physics step notices
    EXPECT_TRUE(attract->_isActivated);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Attract", "start fight Attract"}));
    EXPECT_TRUE(Walking(lone));
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
    // A direct call with the player still near: a fight that is already on must not be started
    // again, so the journal stays at two entries.
    attract->CheckDistance();
    world.Step(5, kStep);
    EXPECT_EQ(journal->events.size(), 2u);  // once only

    left->Kill();  // another point's enemy
    world.StepSeconds(3.0, kStep);
    EXPECT_EQ(journal->events.size(), 2u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);

    lone->Kill();
    const float diedAt = Time::time();
    const float scaleAtDeath = Time::timeScale();
    world.Step(1, kStep);
    // One frame after the death the scale has gone from 0.2 to 0.45, so the slow motion fades over
    // several frames and does not stop at once.
    EXPECT_NEAR(Time::timeScale() - scaleAtDeath, 0.25f, 1e-4f);  // back to the default by 0.25 a frame
    ASSERT_TRUE(StepUntil([&] { return journal->events.size() == 4u; }));
    EXPECT_EQ(journal->events[2], "end way Attract");
    EXPECT_EQ(journal->events[3], "end fight Attract");
    // Measured in game time, as the journal's clock is, although the time scale changes during the
    // wait.
    EXPECT_NEAR(journal->times[2] - diedAt, 0.7f, 0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), FlySettings::DefalutTimeScale());
}

// The enemy dies while the player is still far away, so no fight start is ever recorded, yet the
// fight's end is raised along with the waypoint's. Listeners to the end of a fight must accept one
// that had no start.
TEST_F(FightPoints, AnAttractEnemyPointWhoseEnemyDiesBeforeTheFightStillEnds) {
    attract->StartWay();
    lone->Kill();
    world.StepSeconds(1.5, kStep);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Attract", "end way Attract", "end fight Attract"}));
    EXPECT_FALSE(attract->_isActivated);
}

class WeaponPoint : public FightPoints {
protected:
    // Adds two fields right after the enemies of the inherited scene's fight point. If the search
    // text is not found, replace throws std::out_of_range, so a change to the base scene shows up
    // at once.
    std::string Scene() override {
        std::string scene = FightPoints::Scene();
        const std::string plain = R"("_enemies": ["#left", "#right"])";
        scene.replace(scene.find(plain), plain.size(), plain + R"(, "_weaponOnPoint": "Gun", "_bulletsCount": 3)");
        return scene;
    }
};

TEST_F(WeaponPoint, AWeaponThatCannotBeGivenYetIsOneErrorAndTheFightGoesOn) {
    // The error is already there before StartWay, from loading and the first two frames. The same
    // count at the end shows that starting the point does not log it again.
    EXPECT_EQ(Log::Errors("FightPoint gives a weapon"), 1);
    EXPECT_EQ(point->_weaponOnPoint, WeaponType::Gun);
    point->StartWay();
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Point", "start fight Point"}));
    EXPECT_TRUE(Walking(left));
    EXPECT_EQ(Log::Errors("FightPoint gives a weapon"), 1);
}

}  // namespace

// The real player at a route whose only waypoint is a fight point.
class LastFightPoint : public ::testing::Test {
protected:
    void SetUp() override {
        FlySettings::ResetToDefaults();
        // The tap area is stretched over the whole canvas, so taps anywhere on the screen reach
        // its reader. The player prefab's override names the fight point as its current waypoint,
        // and as the route has no other, finishing it finishes the level.
        ASSERT_TRUE(world.LoadJson(R"({"name": "LastFight", "objects": [
            {"name": "Level", "components": [{"type": "TimeController"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
                {"name": "TapArea", "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Image", "color": [1, 1, 1, 0]}, {"type": "CliclReader", "_clickDelay": 0.05}]}]},
            {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
            {"name": "Way", "components": [{"type": "Way", "_fillPoints": true}], "children": [
                {"name": "Point", "id": "point", "components": [{"type": "FightPoint", "_enemies": ["#enemy"]}]}]},
            {"prefab": "prefabs/Enemy", "id": "enemy", "name": "Enemy", "transform": {"position": [0, 0, 14]}},
            {"prefab": "prefabs/Player", "id": "player",
             "overrides": {".": {"components": {"PlayerMovment": {"_currentWayPoint": "#point"}}}}}]})"))
            << Log::Lines().back().text;
        world.Step(2, kStep);
        Time::timeScale(1.0f);
        // Made after the scene has run two frames, so it subscribes later than handlers added by
        // then. The expected order, "win" before "end way Point", depends on the player hearing
        // the waypoint's end before the journal does.
        journal = GameObject::Create("Journal")->AddComponent<Journal>();
        LevelHandlers::WinLevelEvent.Subscribe(journal, &LastFightPoint::Journal::Won);
    }
    void TearDown() override {
        // The journal's own OnDestroy drops just the four events it took in Awake; this fifth one
        // was added by the fixture and has to be removed here.
        LevelHandlers::WinLevelEvent.Unsubscribe(journal, &LastFightPoint::Journal::Won);
        Time::timeScale(1.0f);
    }
    template <class F>
    bool StepUntil(F done, int maxFrames = 600) {
        return world.StepUntil(done, maxFrames, kStep);
    }

    // Hides the outer Journal inside this fixture and adds the win to the same list, so its place
    // among the route's and the fight's events can be checked.
    class Journal : public ::Journal {
    public:
        void Won() { Add("win"); }
    };

    testing_support::TestWorld world;
    Journal* journal = nullptr;
};

TEST_F(LastFightPoint, ItsEndWinsTheLevelBeforeItsFightEndsAndTheFightControlFollowsTheFight) {
    auto* fight = world.Find("Player")->GetComponent<PlayerFightController>();
    ASSERT_TRUE(fight);
    LevelHandlers::StartLevel();
    world.Step(2, kStep);
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Point", "start fight Point"}));
    // The start of the fight has been announced, but the player's control does not count as
    // fighting until the opening is over.
    EXPECT_FALSE(fight->InFight());
    world.StepSeconds(0.8, kStep);  // past the fight point's opening 0.7 game seconds
    EXPECT_TRUE(fight->InFight());

    world.Find("Enemy")->GetComponent<Enemy>()->Kill();
    // Longer than the fight point's half-second delay, so both ends have been raised before the
    // list is compared.
    world.StepSeconds(1.0, kStep);
    // The player hears the end of the route first and wins inside it; the fight ends after.
    EXPECT_EQ(journal->events, (std::vector<std::string>{"start way Point", "start fight Point", "win", "end way Point",
                                                         "end fight Point"}));
    EXPECT_FALSE(fight->InFight());
}

TEST_F(LastFightPoint, ThePlayerHooksTakesAndThrowsItsEnemyWithTapsAndWins) {
    auto* enemy = world.Find("Enemy")->GetComponent<Enemy>();
    Hand* hand = world.Find("Player")->GetComponent<Player>()->Hand();
    ASSERT_TRUE(hand);
    LevelHandlers::StartLevel();
    world.StepSeconds(0.8, kStep);

    // The tap ray passes the standing figure's capsule and meets a bone.
    Transform* chest = enemy->transform()->Find("Armature/Hips/Spine/Chest");
    ASSERT_TRUE(chest);
    // Projected right before the tap, after the waiting, because the enemy walks once the fight
    // starts and an earlier screen position could miss it.
    const Vector3 s = Camera::main()->WorldToScreenPoint(chest->position());
    world.Tap(s.x, s.y);
    ASSERT_TRUE(StepUntil([&] { return hand->IsConnected(); }));
    // Being connected is not enough for the next tap: the hand must also report that it can shoot
    // again.
    ASSERT_TRUE(StepUntil([&] { return hand->_IsAvilableShoot; }));
    world.StepSeconds(0.9, kStep);  // clear of the fight's tap interval
    world.Tap(270, 700);
    ASSERT_TRUE(StepUntil([&] { return !enemy->IsAlive(); }));
    // The enemy's death comes before the point's delayed end, so this waits for the full list: two
    // starts, the win and two ends. The win is the third, at index 2.
    ASSERT_TRUE(StepUntil([&] { return journal->events.size() == 5u; }));
    EXPECT_EQ(journal->events[2], "win");
    EXPECT_EQ(Log::Errors(), 0);
}
