/*
 * Checks that Instantiate copies an object tree and redirects the references inside it. The
 * fixture registers a component type with single references and a list of them, then loads a small
 * scene in which rig refers to its own descendants and to the separate object world. Registration
 * has to come before the load, because the scene names the type as a string. The tests then
 * compare the copy's references, positions and name with the source tree.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

int awakes = 0;

struct Linker : Component {
    Ref<Transform> _target;
    Ref<Linker> _peer;
    Ref<GameObject> _outside;
    float _speed = 1;
    std::vector<Ref<Transform>> _points;
    void Awake() override { ++awakes; }
};

void RegisterLinker() {
    // SetUp calls this for each test in the process; the flag keeps the type from being added
    // again.
    static bool done = false;
    if (done) return;
    done = true;
    Types::Add<Linker>("TestLinker")
        .Field("_target", &Linker::_target)
        .Field("_peer", &Linker::_peer)
        .Field("_outside", &Linker::_outside)
        .Field("_speed", &Linker::_speed)
        .Field("_points", &Linker::_points);
}

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterLinker();
        awakes = 0;
        ASSERT_TRUE(tw.LoadJson(R"({"objects": [
            {"name": "world", "id": "world"},
            {"name": "rig", "id": "rig", "components": [
                {"type": "TestLinker", "_target": "#rig/Arm/Hand", "_peer": "#arm", "_outside": "#world",
                 "_speed": 4, "_points": ["#rig/Arm", "#world"]}],
             "children": [{"name": "Arm", "id": "arm", "transform": {"position": [0, 1, 0]},
                           "components": [{"type": "TestLinker"}],
                           "children": [{"name": "Hand", "transform": {"position": [0, 0, 1]}}]}]}
        ]})")) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    }
    testing_support::TestWorld tw;
};

TEST_F(InstantiateTest, ReferencesInsideTheCopyPointIntoTheCopyAndOutsideOnesStay) {
    GameObject* rig = tw.Find("rig");
    ASSERT_NE(rig, nullptr);
    // Loading may already have run Awake on the scene's two Linkers, so the count is taken as a
    // difference: one for rig and one for Arm in the copy.
    int before = awakes;
    GameObject* copy = Instantiate(rig, Vector3(10, 0, 0), kIdentity);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(awakes, before + 2) << "Awake runs inside Instantiate";
    auto* original = rig->GetComponent<Linker>();
    auto* copied = copy->GetComponent<Linker>();
    ASSERT_NE(copied, nullptr);
    EXPECT_FLOAT_EQ(copied->_speed, 4);
    EXPECT_EQ(copied->_target.get(), copy->transform()->Find("Arm/Hand"));
    EXPECT_NE(copied->_target.get(), original->_target.get());
    EXPECT_EQ(copied->_peer->gameObject(), copy->transform()->Find("Arm")->gameObject());
    EXPECT_EQ(copied->_outside.get(), tw.Find("world")) << "a reference out of the tree is shared";
    ASSERT_EQ(copied->_points.size(), 2u);
    // One list can mix both kinds: item 0 moves to the copy's Arm, item 1 stays with the shared
    // world.
    EXPECT_EQ(copied->_points[0].get(), copy->transform()->Find("Arm"));
    EXPECT_EQ(copied->_points[1].get(), tw.Find("world")->transform());
    EXPECT_NEAR(copy->transform()->Find("Arm/Hand")->position().x, 10.0f, 1e-5f);
}

TEST_F(InstantiateTest, ACopyUnderAParentKeepsItsLocalPose) {
    GameObject* world = tw.Find("world");
    world->transform()->position({0, 3, 0});
    GameObject* copy = Instantiate(tw.Find("rig")->transform()->Find("Arm")->gameObject(), world->transform());
    EXPECT_EQ(copy->transform()->parent(), world->transform());
    // The parent's height of 3 plus Arm's local 1 gives 4.
    EXPECT_NEAR(copy->transform()->position().y, 4.0f, 1e-5f);
    EXPECT_EQ(copy->name(), "Arm(Clone)");
}

}  // namespace
