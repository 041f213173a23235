/*
 * Checks the physics settings: layer names, gravity and which pairs of layers ignore each other. A
 * PhysicsWorld takes them from physics.json in its data directory, or from text given to
 * LoadSettings, which returns an empty string on success and otherwise an error that says where
 * the text is wrong. Settings are taken whole or not at all, so a refused text leaves the earlier
 * set-up in force.
 */
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

using SettingsTest = PhysicsScene;

TEST_F(SettingsTest, TheGamesLayerSetUpLoads) {
    PhysicsWorld& p = physics();
    EXPECT_EQ(engine::Log::Errors(), 0);
    EXPECT_EQ(p.LayerName(6), "Bone");
    EXPECT_EQ(p.gravity(), Vector3(0, -9.81f, 0));
    for (int layer : {0, 6, 8, 9, 10, 11}) EXPECT_TRUE(p.LayersCollide(0, layer)) << "everything lands on the ground";
    EXPECT_TRUE(p.LayersCollide(6, 6)) << "a thrown body strikes standing bones";
    EXPECT_TRUE(p.LayersCollide(6, 8)) << "thrown props strike bones";
    EXPECT_TRUE(p.LayersCollide(6, 10)) << "projectiles strike bones";
    EXPECT_FALSE(p.LayersCollide(6, 9)) << "dead bodies no longer strike the living";
    EXPECT_FALSE(p.LayersCollide(10, 10)) << "a shotgun's pellets do not meet each other";
    EXPECT_FALSE(p.LayersCollide(12, 6)) << "a figure's walking capsule leaves its own ragdoll alone";
    EXPECT_TRUE(p.LayersCollide(12, 0)) << "figures walk on the ground";
}

TEST(PhysicsSettings, AMissingFileLetsEveryLayerCollideWithOneInfoLine) {
    auto dir = std::filesystem::temp_directory_path() / "tetherline_physics_none";
    std::filesystem::create_directories(dir);
    // The directory exists but no physics.json is written to it, and the world is made on top of
    // it. A missing file is reported as information, not as an error.
    testing_support::TestWorld tw(dir.string());
    PhysicsWorld& p = tw.world().System<PhysicsWorld>();
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Info, "physics.json not found"), 1);
    EXPECT_EQ(engine::Log::Errors(), 0);
    // Both orders of each pair are tried, and each layer against itself.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) ASSERT_TRUE(p.LayersCollide(a, b));
}

TEST(PhysicsSettings, ABrokenFileIsOneErrorNamingItAndEverythingCollides) {
    auto dir = std::filesystem::temp_directory_path() / "tetherline_physics_bad";
    std::filesystem::create_directories(dir);
    // The first pair is valid and the second is not, as 40 lies beyond 31. The error counts from
    // zero, so it names /ignore/1.
    std::ofstream(dir / "physics.json") << R"({"ignore": [[6, 9], [6, 40]]})";
    testing_support::TestWorld tw(dir.string());
    PhysicsWorld& p = tw.world().System<PhysicsWorld>();
    EXPECT_EQ(engine::Log::Errors("physics.json: /ignore/1: expected a pair of layer numbers 0..31"), 1);
    EXPECT_TRUE(p.LayersCollide(6, 9)) << "nothing of a refused file is used";
}

TEST_F(SettingsTest, BadSettingsAreRefusedWithWhereTheyAreWrong) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Two numbers test the order of checking and narrowing. 4294967302 is 2^32 + 6 and would pass
    // as layer 6 once cut to 32 bits; -1e39 does not fit a float, so it has to be refused while
    // still a double.
    const Case cases[] = {
        {"{", "malformed JSON"},
        {"[]", "expected an object"},
        {R"({"gravity": [0, -9.81]})", "/gravity: expected [x, y, z]"},
        {R"({"gravity": [0, -1e39, 0]})", "/gravity: item 1: -1e+39 is out of range -1000..1000"},
        {R"({"gravity": [0, 0, 2000]})", "/gravity: item 2: 2000 is out of range -1000..1000"},
        {R"({"ignore": [[4294967302, 9]]})", "/ignore/0: expected a pair of layer numbers 0..31"},
        {R"({"layers": {"six": "Bone"}})", "/layers/six: expected a layer number 0..31"},
        {R"({"layers": {"32": "Bone"}})", "/layers/32: expected a layer number 0..31"},
        {R"({"layers": {"6": 6}})", "/layers/6: expected a name"},
        {R"({"ignore": [[6]]})", "/ignore/0: expected a pair of layer numbers 0..31"},
        {R"({"ignore": {"6": 9}})", "/ignore: expected a list of layer pairs"},
        {R"({"gravty": [0, -1, 0]})", "unknown field \"gravty\""},
    };
    PhysicsWorld& p = physics();
    for (const Case& c : cases) {
        EXPECT_EQ(p.LoadSettings(c.json), c.error) << c.json;
        // The fixture's set-up ignores 6 with 9, so a refused text that had reset the table would
        // make them collide.
        EXPECT_FALSE(p.LayersCollide(6, 9)) << "the loaded set-up stays: " << c.json;
    }
    // A good text replaces the set-up rather than adding to it: 6 and 9 collide again because it
    // does not list them, and [3, 5] also holds when asked as 5 and 3.
    EXPECT_EQ(p.LoadSettings(R"({"gravity": [0, -1, 0], "ignore": [[3, 5]]})"), "");
    EXPECT_TRUE(p.LayersCollide(6, 9));
    EXPECT_FALSE(p.LayersCollide(5, 3));
    EXPECT_EQ(Physics::gravity(), Vector3(0, -1, 0));
}

TEST_F(SettingsTest, ChangedGravityReachesBodiesThatWereAsleep) {
    Ground();
    GameObject* crate = Object("Crate", {0, 0.5f, 0});
    Box(crate, {1, 1, 1});
    Rigidbody* rb = Body(crate);
    Steps(150);
    ASSERT_TRUE(rb->IsSleeping());
    Physics::gravity({0, 9.81f, 0});
    // The test wakes the body itself and does not rely on the new gravity to do it.
    rb->WakeUp();
    // Half a second of upward pull lifts the crate by about 1.2, from 0.5 to about 1.7.
    Steps(25);
    EXPECT_GT(crate->transform()->position().y, 1.5f);
}

}  // namespace
}  // namespace physics_test
