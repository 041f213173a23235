// Traffic: the road's slots, the cars' drive along their lanes and their jump back to the start,
// on whichever clock the game runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/scenery/Traffic.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace game;
using engine::Vector3;

// Each test sets the time scale, loads a road and takes one step, in which the spawner lays out
// its cars, then reads the cars back by lane. The scale goes first because that step may already
// move the cars.
class Traffic : public ::testing::Test {
protected:
    // The time scale is static and outlives the test's world, so a scale of 0 left behind would
    // freeze whatever test runs next.
    void TearDown() override { engine::Time::timeScale(1.0f); }

    /// A road from (0, 0, 0) to (0, 0, length) with lanes 2 units either side of it.
    bool LoadRoad(float length, float rarity, const std::string& prefabs = R"(["prefabs/Cars/Sedan"])") {
        // The array in `prefabs` is pasted in as raw JSON, so a caller passes its brackets and
        // quotes too. The key `_startTransorm` must keep this spelling to match the spawner's
        // field.
        return world.LoadJson(R"({"name": "Road", "objects": [
            {"name": "Start", "id": "start"},
            {"name": "End", "id": "end", "transform": {"position": [0, 0, )" + std::to_string(length) + R"(]}},
            {"name": "Spawner", "components": [{"type": "CarSpawner", "_startTransorm": "#start",
             "_endTransform": "#end", "_carPrefabs": )" + prefabs + R"(, "_leftX": -2, "_rightX": 2,
             "_rarity": )" + std::to_string(rarity) + R"(}]}]})");
    }
    std::vector<Car*> Cars() { return engine::FindObjectsOfType<Car>(); }
    /// The cars of one lane (x of the lane), by their z.
    std::vector<float> LaneZ(float x) {
        std::vector<float> z;
        for (Car* c : Cars())
            if (std::abs(c->transform()->position().x - x) < 1e-4f) z.push_back(c->transform()->position().z);
        // Sorting makes the result independent of the order in which the cars were found, so both
        // lanes read from low z to high, although the left one is filled from the far end.
        std::sort(z.begin(), z.end());
        return z;
    }

    testing_support::TestWorld world;
};

// Slots lie 10 units apart and must fall short of the road's length: 0, 10, 20 and 30 fit into 35,
// and 40 does not. Counted back from 35, the left lane gets 35, 25, 15 and 5.
TEST_F(Traffic, ARoadOfThirtyFiveHasSlotsAtZeroTenTwentyAndThirtyOnEachLane) {
    engine::Time::timeScale(0.0f);  // the cars stand where they were put
    ASSERT_TRUE(LoadRoad(35, 100));
    world.Step();
    EXPECT_EQ(LaneZ(2), (std::vector<float>{0, 10, 20, 30}));
    // The left lane's slots run backwards from the road's end.
    EXPECT_EQ(LaneZ(-2), (std::vector<float>{5, 15, 25, 35}));
    for (Car* c : Cars()) {
        const bool right = c->transform()->position().x > 0;
        // Both ends belong to the lane and not to the slot: the car put at z 20 still has z 0 as
        // its start, and that is where it returns after reaching the end.
        EXPECT_EQ(c->_startPosition, right ? Vector3(2, 0, 0) : Vector3(-2, 0, 35));
        EXPECT_EQ(c->_endPosition, right ? Vector3(2, 0, 35) : Vector3(-2, 0, 0));
        EXPECT_NEAR(c->transform()->forward().z, right ? 1.0f : -1.0f, 1e-5f) << "faces its lane's end";
    }
}

TEST_F(Traffic, RarityDecidesEachSlotByOneDrawFromZeroToAHundred) {
    // The counts cover both lanes. Length 35 gives four slots a lane, so 8 cars; length 0.5 has
    // room just for the slot at 0, so 2; length 0 has none, because a slot must lie strictly
    // before the end.
    struct Case {
        float length, rarity;
        size_t cars;
    };
    // A draw is almost never exactly 0, so rarity 0 leaves the road empty; rarity 100 takes
    // every draw, 100 included.
    for (Case c : {Case{35, 100, 8}, Case{35, 0, 0}, Case{0, 100, 0}, Case{0.5f, 100, 2}}) {
        // Seeding each case afresh makes its draws repeatable, whatever the cases before it used
        // up.
        engine::Random::InitState(7);
        testing_support::TestWorld fresh;
        ASSERT_TRUE(fresh.LoadJson(R"({"name": "Road", "objects": [
            {"name": "Start", "id": "start"},
            {"name": "End", "id": "end", "transform": {"position": [0, 0, )" + std::to_string(c.length) + R"(]}},
            {"name": "Spawner", "components": [{"type": "CarSpawner", "_startTransorm": "#start",
             "_endTransform": "#end", "_carPrefabs": ["prefabs/Cars/Sedan"], "_rarity": )" +
                                       std::to_string(c.rarity) + "}]}]}"));
        fresh.Step();
        EXPECT_EQ(engine::FindObjectsOfType<Car>().size(), c.cars) << "length " << c.length << " rarity " << c.rarity;
    }
}

TEST_F(Traffic, EachSlotDrawsItsChanceAndThenItsTemplate) {
    // The same seed replayed by hand: per slot a draw from 0 to 100, and for a car a template.
    const int seed = 12345;
    engine::Random::InitState(seed);
    int expectedVans = 0, expectedCars = 0;
    // A road of 100 has ten slots a lane, at 0 to 90. The template is drawn only when the chance
    // succeeds, so one draw too many or too few would shift the results of the slots after it.
    for (int lane = 0; lane < 2; ++lane)
        for (int slot = 0; slot < 10; ++slot)
            if (engine::Random::Range(0.0f, 100.0f) <= 40.0f) {
                ++expectedCars;
                // The integer range leaves out its upper bound, so this gives 0 or 1, and 1 is the
                // index of the van in the list passed to LoadRoad below.
                expectedVans += engine::Random::Range(0, 2) == 1;
            }
    engine::Random::InitState(seed);
    engine::Time::timeScale(0.0f);
    ASSERT_TRUE(LoadRoad(100, 40, R"(["prefabs/Cars/Sedan", "prefabs/Cars/Van"])"));
    // The spawner's draws come first: the cars pick their colours after it, in their own Start.
    world.Step();
    int vans = 0;
    for (Car* c : Cars()) vans += c->gameObject()->name().starts_with("Van");
    EXPECT_EQ(int(Cars().size()), expectedCars);
    EXPECT_EQ(vans, expectedVans);
    // Guards against a seed that yields no cars, with which the two comparisons above would hold
    // without proving anything.
    EXPECT_GT(expectedCars, 0);
}

// At 25 units a second, 0.06 s of game time makes 1.5 units. That is far less than the 10 between
// slots, so the sorted lists keep their order and index i means the same car before and after.
TEST_F(Traffic, CarsDriveTowardsTheirLanesEndAtTheirSpeedInGameTime) {
    engine::Time::timeScale(0.5f);
    ASSERT_TRUE(LoadRoad(200, 100));
    world.Step();
    std::vector<float> before = LaneZ(2), beforeLeft = LaneZ(-2);
    world.Step(6, 0.02);  // 0.12 s of real time, 0.06 s of game time
    std::vector<float> after = LaneZ(2), afterLeft = LaneZ(-2);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i] - before[i], 25 * 0.06f, 1e-3f);
    for (size_t i = 0; i < beforeLeft.size(); ++i) EXPECT_NEAR(afterLeft[i] - beforeLeft[i], -25 * 0.06f, 1e-3f);
}

// The time scale must not slow down the check for the end. At 0.1 a car covers just 1.25 units in
// half a second, and at 0 none, so it cannot get back by driving.
TEST_F(Traffic, ACarNearItsEndIsBackAtTheStartWithinHalfASecondOfRealTimeOnAnyClock) {
    for (float scale : {1.0f, 0.1f, 0.0f}) {
        engine::Time::timeScale(scale);
        testing_support::TestWorld fresh;
        ASSERT_TRUE(fresh.LoadJson(R"({"name": "Road", "objects": [
            {"name": "Start", "id": "start"}, {"name": "End", "id": "end", "transform": {"position": [0, 0, 100]}},
            {"name": "Spawner", "components": [{"type": "CarSpawner", "_startTransorm": "#start",
             "_endTransform": "#end", "_carPrefabs": ["prefabs/Cars/Sedan"], "_rightX": 3, "_rarity": 100}]}]})"));
        fresh.Step(1, 0.05);
        Car* car = nullptr;
        // Picks a car of the right lane by its end position, which stays fixed while the car
        // itself moves. Whichever match is kept will do, since they share one lane.
        for (Car* c : engine::FindObjectsOfType<Car>())
            if (c->_endPosition == Vector3(3, 0, 100)) car = c;
        ASSERT_NE(car, nullptr);
        // The check runs at its own pace; the car comes near the end just after one.
        fresh.Step(1, 0.05);
        car->transform()->position({3, 0, 96});
        double realTime = 0;
        bool back = false;
        // Ten additions of 0.05 need not give exactly 0.5, so the small margin keeps rounding from
        // deciding whether the step that begins at the half second still runs.
        while (realTime <= 0.5 + 1e-9 && !back) {
            fresh.Step(1, 0.05);
            realTime += 0.05;
            // The limit is 10 and not 0 because the car may already have driven on after its jump,
            // by 1.25 units a step at full speed.
            back = car->transform()->position().z < 10;
        }
        EXPECT_TRUE(back) << "time scale " << scale;
        EXPECT_NEAR(car->transform()->position().x, 3, 1e-5f);
        EXPECT_NEAR(car->transform()->forward().z, 1, 1e-5f) << "keeps its heading";
    }
}

TEST_F(Traffic, AtTimeScaleZeroTheCarsStandStill) {
    engine::Time::timeScale(0.0f);
    ASSERT_TRUE(LoadRoad(100, 100));
    world.Step();
    std::vector<float> right = LaneZ(2), left = LaneZ(-2);
    // The check for the lane's end runs on through these two real seconds. The foremost cars stand
    // 10 units short of their ends, which must not count as near enough for a jump.
    world.StepSeconds(2.0);
    EXPECT_EQ(LaneZ(2), right);
    EXPECT_EQ(LaneZ(-2), left);
}

TEST_F(Traffic, ACarWearsOneOfItsColoursOrKeepsItsOwn) {
    engine::Time::timeScale(0.0f);
    ASSERT_TRUE(LoadRoad(200, 100));
    world.Step();
    std::vector<const engine::Material*> seen;
    for (Car* c : Cars()) {
        const engine::Material* m = c->_meshRenderer->sharedMaterial();
        ASSERT_NE(m, nullptr);
        // Compared by address: the car must wear the very material from its list, not a copy that
        // looks the same.
        const bool listed = std::any_of(c->_materials.begin(), c->_materials.end(),
                                        [&](const engine::Ref<engine::Material>& x) { return x.get() == m; });
        EXPECT_TRUE(listed);
        if (std::find(seen.begin(), seen.end(), m) == seen.end()) seen.push_back(m);
    }
    // No seed is set here, so the test asks for three different colours and does not insist on
    // seeing all five.
    EXPECT_GE(seen.size(), 3u) << "forty cars in five colours";

    // A template without colours keeps the material it was made with.
    Car* plain = Cars().front();
    engine::Material* own = plain->_meshRenderer->sharedMaterial();
    // The list is emptied before the copy is made, so the copy's Start, run by the step below,
    // finds no colour to pick.
    plain->_materials.clear();
    Car* copy = engine::Instantiate(plain);
    world.Step();
    EXPECT_EQ(copy->_meshRenderer->sharedMaterial(), own);
}

// NoEnd lacks its end point and NoCars its prefabs. Rarity 100 rules out bad luck as the reason
// for an empty road, and the two errors show that each spawner reported its own gap.
TEST_F(Traffic, ASpawnerWithoutItsRoadOrItsCarsSaysSoAndMakesNone) {
    ASSERT_TRUE(world.LoadJson(R"({"name": "Road", "objects": [
        {"name": "Start", "id": "start"},
        {"name": "NoEnd", "components": [{"type": "CarSpawner", "_startTransorm": "#start",
         "_carPrefabs": ["prefabs/Cars/Sedan"], "_rarity": 100}]},
        {"name": "NoCars", "components": [{"type": "CarSpawner", "_startTransorm": "#start",
         "_endTransform": "#start", "_rarity": 100}]}]})"));
    world.Step();
    EXPECT_TRUE(Cars().empty());
    int errors = 0;
    for (const engine::LogLine& line : engine::Log::Lines())
        errors += line.level == engine::LogLevel::Error && line.text.find("CarSpawner") != std::string::npos;
    EXPECT_EQ(errors, 2);
}

}  // namespace
