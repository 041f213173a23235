/*
 * Checks how scene and prefab JSON becomes object trees, how those trees are cloned, and how bad
 * input is reported. Probe types are registered under string names, and the fixture writes a small
 * prefab into a temporary folder that serves as the asset root. Most tests then load a scene from
 * inline JSON and compare fields and resolved references, or the file, path and text of a
 * LoadError. Trees built this way belong to no scene, so each such test destroys its roots itself.
 * Two globals carry results out of the probes: a count of live probes and a log of the action
 * methods called.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Registered as "LoaderMode", and that registered name, not the C++ one, is what the error for an
// unknown value shows.
enum class Mode { Walk, Fly };

// Element type of a struct list. It holds a reference of its own so that resolving ids and
// remapping clones are also exercised one level below a component's direct fields.
struct Setting {
    std::string name;
    float weight = 0;
    Ref<GameObject> who;
};

int alive = 0;  // live LoaderProbe components: a failed load must leave none behind
// Calls in the order they ran, written as object name, dot, method, for example "b.Hit3". The
// fixture clears it before each test, since it outlives them all.
std::vector<std::string> hits;

// One component with a field for each kind of value the tests load: scalars, vectors, enum, mask,
// references, lists, an action list and prefab references. The defaults matter, because a field
// left out of the JSON should be told apart from one that was set.
struct LoaderProbe : Component {
    // A LoaderProbeChild is counted too, since it runs this constructor and the matching
    // destructor through its base.
    LoaderProbe() { ++alive; }
    ~LoaderProbe() override { --alive; }
    int _count = 0;
    float _speed = 1;
    bool _flag = false;
    std::string _label;
    Vector3 _offset{0, 0, 0};
    Quaternion _turn = kIdentity;
    Color _tint;
    LayerMask _mask;
    Mode _mode = Mode::Walk;
    Ref<Transform> _target;
    Ref<GameObject> _object;
    // A component reference is still written as an object id: "#b" means the LoaderProbe found on
    // object b, and loading fails if b has none.
    Ref<LoaderProbe> _peer;
    std::vector<Ref<Transform>> _points;
    std::vector<Setting> _settings;
    ActionList _onDone;
    // Holds a prefab template rather than a scene object. The JSON gives an asset path without a
    // leading "#", such as "prefabs/Rig".
    Ref<GameObject> _prefab;
    Ref<LoaderProbe> _prefabProbe;

    // Takes an int so that the loader has an argument to check: "arg": 3 logs "b.Hit3", while
    // "arg": "two" is refused at load time.
    void Hit(int n) { hits.push_back(name() + ".Hit" + std::to_string(n)); }
    void Ping() { hits.push_back(name() + ".Ping"); }
    // Throws on purpose, so a test can show that one failing action does not stop the ones after
    // it.
    void Fail() { throw std::runtime_error("the probe refuses"); }
};

// Exists to show that fields of a base type load and copy on a subtype, and that a LoaderProbe
// reference accepts a derived component.
struct LoaderProbeChild : LoaderProbe {
    float _extra = 0;
};

// Not registered: a copy skips it.
struct LoaderStranger : Component {};

// Runs for every test, but the static flag lets the registration happen only once per process. The
// enum and the struct come ahead of the component whose fields use them, and LoaderProbe ahead of
// the subtype that names it as base.
void RegisterProbes() {
    static bool done = false;
    if (done) return;
    done = true;
    Types::AddEnum<Mode>("LoaderMode", {{"Walk", Mode::Walk}, {"Fly", Mode::Fly}});
    // These strings are the member names accepted in JSON; a misspelt one such as "wieght" is
    // reported as an unknown field.
    Types::AddStruct<Setting>("LoaderSetting")
        .Field("name", &Setting::name)
        .Field("weight", &Setting::weight)
        .Field("who", &Setting::who);
    // A new probe field or action method must be added here as well as in the struct, because the
    // JSON can only reach what is registered by name.
    Types::Add<LoaderProbe>("LoaderProbe")
        .Field("_count", &LoaderProbe::_count)
        .Field("_speed", &LoaderProbe::_speed)
        .Field("_flag", &LoaderProbe::_flag)
        .Field("_label", &LoaderProbe::_label)
        .Field("_offset", &LoaderProbe::_offset)
        .Field("_turn", &LoaderProbe::_turn)
        .Field("_tint", &LoaderProbe::_tint)
        .Field("_mask", &LoaderProbe::_mask)
        .Field("_mode", &LoaderProbe::_mode)
        .Field("_target", &LoaderProbe::_target)
        .Field("_object", &LoaderProbe::_object)
        .Field("_peer", &LoaderProbe::_peer)
        .Field("_points", &LoaderProbe::_points)
        .Field("_settings", &LoaderProbe::_settings)
        .Field("_onDone", &LoaderProbe::_onDone)
        .Field("_prefab", &LoaderProbe::_prefab)
        .Field("_prefabProbe", &LoaderProbe::_prefabProbe)
        .Method("Hit", &LoaderProbe::Hit)
        .Method("Ping", &LoaderProbe::Ping)
        .Method("Fail", &LoaderProbe::Fail);
    // Only _extra is listed; _speed and the other inherited fields are reached through the Base
    // link.
    Types::Add<LoaderProbeChild>("LoaderProbeChild").Base<LoaderProbe>().Field("_extra", &LoaderProbeChild::_extra);
}

// A temporary assets folder with a small prefab, removed afterwards.
class LoaderTest : public ::testing::Test {
protected:
    // Writes the Rig prefab that most prefab tests share. Its root points at "#hand" two levels
    // down and the hand points at itself, so an instance's references can be checked from both
    // places. Arm has no probe, and the case that overrides a component Arm lacks depends on that.
    LoaderTest() : dir(MakeDir()), tw(dir.string()) {
        RegisterProbes();
        hits.clear();
        Write("prefabs/Rig.json", R"({"name": "Rig", "components": [{"type": "LoaderProbe", "_target": "#hand"}],
            "children": [{"name": "Arm", "transform": {"position": [0, 1, 0]},
                          "children": [{"name": "Hand", "id": "hand",
                                        "components": [{"type": "LoaderProbe", "_speed": 1, "_peer": "#hand"}]}]}]})");
    }
    // Uses the error_code overload so that a failed removal does not throw out of the destructor.
    // This body runs before the members are destroyed, so the folder goes while tw still exists.
    ~LoaderTest() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The process id and the test name keep parallel runs and different tests in separate folders.
    // Anything left under the same name is deleted first, so a test starts from an empty folder.
    // It is static because it runs in the initialiser list, before any member exists.
    static fs::path MakeDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fs::path d = fs::temp_directory_path() / ("tetherline_loader_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }
    // Creates the parent folders, then replaces any existing text, which lets a test rewrite the
    // same file. The stream is a temporary that closes at the end of the statement, so the text is
    // on disk before the next load reads it.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    // Parses outside the loader and passes "inline.json" as the file name that errors must carry.
    // Malformed text is therefore tested through LoadScene with a real file.
    bool Load(const std::string& json, std::vector<GameObject*>& roots, LoadError& error) {
        return SceneLoader::LoadSceneJson(Json::parse(json), "inline.json", roots, error);
    }
    // Finds the first root with this name, or null. Children are not searched, so an instance's
    // inner objects must be reached through its transform.
    GameObject* Root(const std::vector<GameObject*>& roots, const std::string& name) {
        for (GameObject* g : roots)
            if (g->name() == name) return g;
        return nullptr;
    }

    // Must stay declared above tw: members are initialised in declaration order, and tw is
    // constructed from this path.
    fs::path dir;
    testing_support::TestWorld tw;
};

// Object a refers to b and b's child, which come later in the list, so references have to be
// resolved after the whole scene has been built rather than while each object is read.
TEST_F(LoaderTest, ReadsEveryKindOfField) {
    std::vector<GameObject*> roots;
    LoadError error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "a", "id": "a", "layer": 8, "tag": "Enemy", "active": false,
         "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
         "components": [{"type": "LoaderProbe", "enabled": false, "_count": 3, "_speed": 2, "_flag": true,
                         "_label": "x", "_offset": [1, 0, -1], "_turn": [90, 0, 0], "_tint": "#FF000080",
                         "_mask": [0, 8], "_mode": "Fly", "_target": "#b/Child", "_object": "#b", "_peer": "#b",
                         "_points": ["#a", "#b/Child", null],
                         "_settings": [{"name": "near", "weight": 0.5, "who": "#b"}, {"name": "far"}]}]},
        {"name": "b", "id": "b", "components": [{"type": "LoaderProbeChild", "_extra": 7, "_speed": 5}],
         "children": [{"name": "Child"}]}
    ]})", roots, error)) << error.Text();
    ASSERT_EQ(roots.size(), 2u);
    GameObject* a = roots[0];
    GameObject* b = roots[1];
    EXPECT_EQ(a->layer(), 8);
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(Equal(a->transform()->localPosition(), {1, 2, 3}));
    // JSON rotations are three Euler angles in degrees; the same form is accepted for the
    // quaternion field _turn.
    EXPECT_TRUE(Equal(a->transform()->localRotation(), Euler(0, 90, 0)));
    EXPECT_TRUE(Equal(a->transform()->localScale(), {2, 2, 2}));
    auto* p = a->GetComponent<LoaderProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->_count, 3);
    EXPECT_FLOAT_EQ(p->_speed, 2);
    EXPECT_TRUE(p->_flag);
    EXPECT_EQ(p->_label, "x");
    EXPECT_TRUE(Equal(p->_offset, {1, 0, -1}));
    EXPECT_TRUE(Equal(p->_turn, Euler(90, 0, 0)));
    // Hex digits are read in pairs with alpha last: FF is 255/255 = 1, 00 is 0, and 80 is 128/255,
    // about 0.5.
    EXPECT_EQ(p->_tint, Color(1, 0, 0, 128 / 255.0f));
    // A list names layer indices, not bit values: [0, 8] sets bits 0 and 8, giving 1 + 256 = 257.
    EXPECT_EQ(p->_mask.value, (1u << 0) | (1u << 8));
    EXPECT_EQ(p->_mode, Mode::Fly);
    EXPECT_EQ(p->_target.get(), b->transform()->Find("Child"));
    EXPECT_EQ(p->_object.get(), b);
    EXPECT_EQ(p->_peer.get(), b->GetComponent<LoaderProbe>()) << "a base-type reference takes the derived component";
    ASSERT_EQ(p->_points.size(), 3u);
    EXPECT_EQ(p->_points[0].get(), a->transform());
    EXPECT_EQ(p->_points[1].get(), b->transform()->Find("Child"));
    // A null entry keeps its slot, so the list still has three items and later indices do not
    // shift.
    EXPECT_EQ(p->_points[2], nullptr);
    ASSERT_EQ(p->_settings.size(), 2u);
    EXPECT_EQ(p->_settings[0].name, "near");
    EXPECT_FLOAT_EQ(p->_settings[0].weight, 0.5f);
    EXPECT_EQ(p->_settings[0].who.get(), b);
    EXPECT_EQ(p->_settings[1].name, "far");
    // The second setting gives only a name, so its reference stays empty without an error.
    EXPECT_EQ(p->_settings[1].who, nullptr);
    auto* child = b->GetComponent<LoaderProbeChild>();
    ASSERT_NE(child, nullptr);
    EXPECT_FLOAT_EQ(child->_extra, 7);
    EXPECT_FLOAT_EQ(child->_speed, 5) << "inherited fields load on a subtype";
    EXPECT_EQ(a->scene(), nullptr) << "built detached";
    // An ASSERT that fails above returns from the test early and skips this loop.
    for (GameObject* r : roots) tw.world().DestroyNow(r);
}

TEST_F(LoaderTest, ColoursAndMasksAcceptTheirOtherForms) {
    std::vector<GameObject*> roots;
    LoadError error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "a", "components": [
        {"type": "LoaderProbe", "_tint": [0.5, 0.25, 1], "_mask": 6, "_speed": 3, "_count": 4.0}]}]})", roots, error))
        << error.Text();
    auto* p = roots[0]->GetComponent<LoaderProbe>();
    // With three numbers the alpha is taken as 1.
    EXPECT_EQ(p->_tint, Color(0.5f, 0.25f, 1, 1));
    // A plain number is the mask itself: 6 is binary 110, layers 1 and 2, the same as the list [1,
    // 2].
    EXPECT_EQ(p->_mask.value, 6u);
    EXPECT_FLOAT_EQ(p->_speed, 3) << "an integer is a fine float";
    EXPECT_EQ(p->_count, 4) << "4.0 is an integer";
    for (GameObject* r : roots) tw.world().DestroyNow(r);
}

// One row of the failure table. The path must match exactly, while message is only a part of the
// error text, so wording around it may change. The label appears in the trace when a row fails.
struct BadCase {
    const char* what;
    const char* json;
    const char* path;
    const char* message;
};

TEST_F(LoaderTest, EveryFailureNamesTheFileAndThePathAndBuildsNothing) {
    // Paths use zero-based indices and run down to the exact offending key or list item. An
    // override key is put in as it stands, slash included, so "Arm/Foot" ends the path as
    // /overrides/Arm/Foot. Some rows place a valid component or object ahead of the bad one, so
    // that there can be something to clean up.
    const BadCase cases[] = {
        {"unknown type", R"({"objects": [{"name": "a", "components": [{"type": "LoaderProbe"}, {"type": "Nope"}]}]})",
         "/objects/0/components/1/type", "unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "a", "components": [{"type": "LoaderProbe", "_sped": 1}]}]})",
         "/objects/0/components/0/_sped", "unknown field \"_sped\" of LoaderProbe"},
        {"unknown object key", R"({"objects": [{"name": "a", "colour": 1}]})", "/objects/0/colour",
         "unknown field \"colour\""},
        {"unknown enum value", R"({"objects": [{"components": [{"type": "LoaderProbe", "_mode": "Swim"}]}]})",
         "/objects/0/components/0/_mode", "unknown LoaderMode value \"Swim\""},
        {"wrong value type", R"({"objects": [{"components": [{"type": "LoaderProbe", "_speed": "fast"}]}]})",
         "/objects/0/components/0/_speed", "expected a number, got a string"},
        {"a fraction for an integer", R"({"objects": [{"components": [{"type": "LoaderProbe", "_count": 1.5}]}]})",
         "/objects/0/components/0/_count", "expected an integer"},
        {"short vector", R"({"objects": [{"transform": {"position": [1, 2]}}]})", "/objects/0/transform/position",
         "expected [x, y, z], got a list of 2"},
        {"bad hex colour", R"({"objects": [{"components": [{"type": "LoaderProbe", "_tint": "#12"}]}]})",
         "/objects/0/components/0/_tint", "expected a colour"},
        {"layer out of range", R"({"objects": [{"layer": 40}]})", "/objects/0/layer", "0..31"},
        {"unresolved id", R"({"objects": [{"components": [{"type": "LoaderProbe", "_object": "#ghost"}]}]})",
         "/objects/0/components/0/_object", "no object with id \"ghost\""},
        {"unresolved child path",
         R"({"objects": [{"id": "a", "components": [{"type": "LoaderProbe", "_target": "#a/Nope"}]}]})",
         "/objects/0/components/0/_target", "\"#a\" has no child \"Nope\""},
        {"reference to the wrong component",
         R"({"objects": [{"id": "a", "components": [{"type": "LoaderProbe", "_peer": "#b"}]}, {"id": "b"}]})",
         "/objects/0/components/0/_peer", "\"#b\" has no LoaderProbe"},
        {"list item of the wrong type",
         R"({"objects": [{"id": "a", "components": [{"type": "LoaderProbe", "_points": ["#a", 3]}]}]})",
         "/objects/0/components/0/_points/1", "got a number"},
        {"unknown struct member",
         R"({"objects": [{"components": [{"type": "LoaderProbe", "_settings": [{"name": "x"}, {"wieght": 1}]}]}]})",
         "/objects/0/components/0/_settings/1/wieght", "unknown field \"wieght\""},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id", "used twice"},
        {"missing prefab", R"({"objects": [{"prefab": "prefabs/Nope"}]})", "/objects/0/prefab", "no asset \"prefabs/Nope\""},
        {"missing asset for a field",
         R"({"objects": [{"components": [{"type": "LoaderProbe", "_prefab": "prefabs/Nope"}]}]})",
         "/objects/0/components/0/_prefab", "no asset \"prefabs/Nope\""},
        {"prefab path outside the assets",
         R"({"objects": [{"prefab": "../prefabs/Rig"}]})", "/objects/0/prefab", "leaves the assets folder"},
        {"override of a missing child",
         R"({"objects": [{"prefab": "prefabs/Rig", "overrides": {"Arm/Foot": {"active": false}}}]})",
         "/objects/0/overrides/Arm/Foot", "no child \"Arm/Foot\""},
        {"override of a missing component",
         R"({"objects": [{"prefab": "prefabs/Rig", "overrides": {"Arm": {"components": {"LoaderProbe": {"_speed": 2}}}}}]})",
         "/objects/0/overrides/Arm/components/LoaderProbe", "no LoaderProbe to override"},
        {"action with an unknown method",
         R"({"objects": [{"id": "a", "components": [{"type": "LoaderProbe",
             "_onDone": [{"target": "#a", "component": "LoaderProbe", "method": "Jump"}]}]}]})",
         "/objects/0/components/0/_onDone/0/method", "LoaderProbe has no action method \"Jump\""},
        {"action argument of the wrong kind",
         R"({"objects": [{"id": "a", "components": [{"type": "LoaderProbe",
             "_onDone": [{"target": "#a", "component": "LoaderProbe", "method": "Hit", "arg": "two"}]}]}]})",
         "/objects/0/components/0/_onDone/0/arg", "expected an integer, got a string"},
        {"action target without the component",
         R"({"objects": [{"id": "a", "components": [{"type": "LoaderProbe",
             "_onDone": [{"target": "#b", "component": "LoaderProbe", "method": "Ping"}]}]}, {"id": "b"}]})",
         "/objects/0/components/0/_onDone/0/target", "\"#b\" has no LoaderProbe"},
        {"Transform as a component", R"({"objects": [{"components": [{"type": "Transform"}]}]})",
         "/objects/0/components/0/type", "use \"transform\""},
        {"objects not a list", R"({"objects": {}})", "/objects", "expected a list of objects, got an object"},
    };
    // Rig holds two probes, on its root and on Hand, and they stay alive in the cached template.
    // Without this early load, the first row that uses Rig would leave the count two above its
    // starting value and look like a leak.
    ASSERT_NE(Assets::Load<GameObject>("prefabs/Rig"), nullptr);  // the cached template is no leftover
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each row, so a leak in one row does not make the following rows fail as
        // well.
        int before = alive;
        std::vector<GameObject*> roots;
        LoadError error;
        EXPECT_FALSE(Load(c.json, roots, error));
        EXPECT_TRUE(roots.empty());
        EXPECT_EQ(alive, before) << "everything built before the failure is gone";
        EXPECT_EQ(error.file, "inline.json");
        EXPECT_EQ(error.path, c.path);
        EXPECT_NE(error.what.find(c.message), std::string::npos) << error.what;
        // Text() joins file, path and message with ": ", for example "inline.json:
        // /objects/0/layer: " followed by the message.
        EXPECT_EQ(error.Text(), "inline.json: " + std::string(c.path) + ": " + error.what);
    }
}

TEST_F(LoaderTest, FileProblemsAreReportedWithTheFileName) {
    Write("scenes/Broken.json", "{\"objects\": [\n  {\"name\": \"a\",}\n]}");
    std::vector<GameObject*> roots;
    LoadError error;
    std::string broken = (dir / "scenes/Broken.json").string();
    EXPECT_FALSE(SceneLoader::LoadScene(broken, roots, error));
    EXPECT_EQ(error.file, broken);
    EXPECT_NE(error.what.find("malformed JSON"), std::string::npos) << error.what;
    EXPECT_NE(error.what.find("line 2, column"), std::string::npos) << error.what;

    // The same error object is used again, so the second failure must overwrite the file name left
    // by the first.
    std::string missing = (dir / "scenes/Missing.json").string();
    EXPECT_FALSE(SceneLoader::LoadScene(missing, roots, error));
    EXPECT_EQ(error.file, missing);
    EXPECT_NE(error.what.find("does not exist"), std::string::npos) << error.what;
}

// Keys beside "prefab" apply to the instance's root, while "overrides" is keyed by child path
// relative to that root. The second half loads the template itself and checks that it kept its
// name, speed, active state and children.
TEST_F(LoaderTest, APrefabInstanceTakesOverridesAndAddedChildrenWithoutTouchingTheTemplate) {
    std::vector<GameObject*> roots;
    LoadError error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"prefab": "prefabs/Rig", "id": "rig", "name": "Player", "transform": {"position": [5, 0, 0]},
         "overrides": {"Arm/Hand": {"layer": 6, "components": {"LoaderProbe": {"_speed": 40, "_object": "#other"}}},
                       "Arm": {"active": false}},
         "children": [{"name": "Extra", "id": "extra"}]},
        {"name": "Other", "id": "other"}
    ]})", roots, error)) << error.Text();
    GameObject* rig = Root(roots, "Player");
    ASSERT_NE(rig, nullptr);
    EXPECT_TRUE(Equal(rig->transform()->localPosition(), {5, 0, 0}));
    Transform* hand = rig->transform()->Find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->gameObject()->layer(), 6);
    // Arm is inactive here, yet the lookup of "Arm/Hand" above succeeded, so Find also passes
    // through inactive objects.
    EXPECT_FALSE(rig->transform()->Find("Arm")->gameObject()->activeSelf());
    auto* handProbe = hand->GetComponent<LoaderProbe>();
    EXPECT_FLOAT_EQ(handProbe->_speed, 40);
    EXPECT_EQ(handProbe->_object.get(), Root(roots, "Other")) << "an override may refer to the scene";
    EXPECT_NE(rig->transform()->Find("Extra"), nullptr);
    EXPECT_FALSE(rig->isTemplate());

    auto* prefab = Assets::Load<GameObject>("prefabs/Rig");
    ASSERT_NE(prefab, nullptr);
    EXPECT_TRUE(prefab->isTemplate());
    EXPECT_EQ(prefab->name(), "Rig");
    Transform* templateHand = prefab->transform()->Find("Arm/Hand");
    // The instance's hand has 40; the template must still have the 1 written in Rig.json.
    EXPECT_FLOAT_EQ(templateHand->GetComponent<LoaderProbe>()->_speed, 1);
    EXPECT_TRUE(templateHand->parent()->gameObject()->activeSelf());
    EXPECT_EQ(prefab->transform()->Find("Extra"), nullptr);
    for (GameObject* r : roots) tw.world().DestroyNow(r);
}

// Each instance resolves "#hand" among its own objects. Scene objects do not see that inner id and
// go through the instance's id and a child path instead, as in "#two/Arm/Hand".
TEST_F(LoaderTest, IdsInsideAPrefabStayInsideEachInstance) {
    std::vector<GameObject*> roots;
    LoadError error;
    // The scene has its own "hand": the prefab's "#hand" must still mean the instance's own hand.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "hand", "id": "hand"},
        {"prefab": "prefabs/Rig", "id": "one", "name": "One"},
        {"prefab": "prefabs/Rig", "id": "two", "name": "Two"},
        {"name": "Reader", "components": [{"type": "LoaderProbe", "_target": "#two/Arm/Hand", "_peer": "#one/Arm/Hand"}]}
    ]})", roots, error)) << error.Text();
    GameObject* one = Root(roots, "One");
    GameObject* two = Root(roots, "Two");
    Transform* oneHand = one->transform()->Find("Arm/Hand");
    Transform* twoHand = two->transform()->Find("Arm/Hand");
    EXPECT_EQ(one->GetComponent<LoaderProbe>()->_target.get(), oneHand);
    EXPECT_EQ(two->GetComponent<LoaderProbe>()->_target.get(), twoHand);
    // The hand's reference to itself must land on this instance's hand, not on the template's or
    // the other instance's.
    EXPECT_EQ(twoHand->GetComponent<LoaderProbe>()->_peer.get(), twoHand->GetComponent<LoaderProbe>());
    auto* reader = Root(roots, "Reader")->GetComponent<LoaderProbe>();
    EXPECT_EQ(reader->_target.get(), twoHand) << "a scene reference reaches into an instance";
    EXPECT_EQ(reader->_peer.get(), oneHand->GetComponent<LoaderProbe>());
    for (GameObject* r : roots) tw.world().DestroyNow(r);
}

// The field's type decides what one asset path yields: a GameObject reference gets the template's
// root, a LoaderProbe reference the probe on that root.
TEST_F(LoaderTest, APrefabPathGivesTheTemplateOrItsComponent) {
    std::vector<GameObject*> roots;
    LoadError error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "spawner", "components": [
        {"type": "LoaderProbe", "_prefab": "prefabs/Rig", "_prefabProbe": "prefabs/Rig"}]}]})", roots, error))
        << error.Text();
    auto* p = roots[0]->GetComponent<LoaderProbe>();
    auto* prefab = Assets::Load<GameObject>("prefabs/Rig");
    // Compares pointers, so the field must refer to the one cached template and not to a copy made
    // for it.
    EXPECT_EQ(p->_prefab.get(), prefab);
    EXPECT_TRUE(p->_prefab->isTemplate());
    EXPECT_EQ(p->_prefabProbe.get(), prefab->GetComponent<LoaderProbe>());
    for (GameObject* r : roots) tw.world().DestroyNow(r);
}

// The error's path stays in the scene, at the "prefab" key, and the prefab's own file, path and
// message are nested in the text. Paths inside a prefab start at its root object, so there is no
// /objects/0 in front. The search starts at "Bad.json" because whatever stands before the file
// name is not part of the check.
TEST_F(LoaderTest, ABrokenPrefabFailsTheSceneThatUsesIt) {
    Write("prefabs/Bad.json", R"({"name": "Bad", "components": [{"type": "LoaderProbe", "_speed": true}]})");
    std::vector<GameObject*> roots;
    LoadError error;
    EXPECT_FALSE(Load(R"({"objects": [{"prefab": "prefabs/Bad"}]})", roots, error));
    EXPECT_EQ(error.path, "/objects/0/prefab");
    EXPECT_NE(error.what.find("Bad.json: /components/0/_speed: expected a number, got a boolean"), std::string::npos)
        << error.what;
}

// References to objects inside the cloned tree must move to the copies, and references to anything
// outside must keep the original target. Direct fields, lists, struct members and action targets
// are each checked for this.
TEST_F(LoaderTest, ACopyPointsIntoItselfAndSharesWhatIsOutside) {
    std::vector<GameObject*> roots;
    LoadError error;
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "outside", "id": "outside"},
        {"name": "rig", "id": "rig", "layer": 3, "tag": "Player", "components": [
            {"type": "LoaderProbeChild", "_extra": 2, "_speed": 9, "enabled": false, "_target": "#rig/Arm",
             "_object": "#outside", "_points": ["#rig/Arm", "#outside"], "_settings": [{"name": "s", "who": "#rig/Arm"}],
             "_onDone": [{"target": "#rig/Arm", "component": "LoaderProbe", "method": "Hit", "arg": 2},
                         {"target": "#outside", "method": "SetActive", "arg": false}]}],
         "children": [{"name": "Arm", "active": false, "transform": {"position": [0, 2, 0], "rotation": [0, 0, 30]},
                       "components": [{"type": "LoaderProbe"}]}]}
    ]})", roots, error)) << error.Text();
    GameObject* rig = roots[1];
    // Added in code because an unregistered type cannot be named in JSON.
    rig->AddComponent<LoaderStranger>();
    // Clears earlier lines so that the count below covers only the clone.
    Log::Clear();
    GameObject* copy = SceneLoader::CloneTree(rig);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Log::Errors("unregistered type"), 1);
    EXPECT_EQ(copy->GetComponent<LoaderStranger>(), nullptr);
    EXPECT_EQ(copy->layer(), 3);
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->scene(), nullptr);
    Transform* arm = copy->transform()->Find("Arm");
    ASSERT_NE(arm, nullptr);
    // Guards the checks that follow: if the copy shared the original Arm, the comparisons with arm
    // would prove nothing.
    EXPECT_NE(arm, rig->transform()->Find("Arm"));
    EXPECT_FALSE(arm->gameObject()->activeSelf());
    EXPECT_TRUE(Equal(arm->localPosition(), {0, 2, 0}));
    EXPECT_TRUE(Equal(arm->localRotation(), Euler(0, 0, 30)));

    auto* p = copy->GetComponent<LoaderProbeChild>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->enabled());
    EXPECT_FLOAT_EQ(p->_extra, 2);
    EXPECT_FLOAT_EQ(p->_speed, 9) << "inherited fields are copied too";
    EXPECT_EQ(p->_target.get(), arm);
    EXPECT_EQ(p->_object.get(), roots[0]);
    ASSERT_EQ(p->_points.size(), 2u);
    EXPECT_EQ(p->_points[0].get(), arm);
    EXPECT_EQ(p->_points[1].get(), roots[0]->transform());
    ASSERT_EQ(p->_settings.size(), 1u);
    EXPECT_EQ(p->_settings[0].who.get(), arm->gameObject()) << "references inside struct lists are remapped";
    ASSERT_EQ(p->_onDone.actions.size(), 2u);
    // An action that names a component targets that component; one without, like SetActive on
    // "outside", targets the game object itself.
    EXPECT_EQ(p->_onDone.actions[0].target.get(), arm->GetComponent<LoaderProbe>());
    EXPECT_EQ(p->_onDone.actions[1].target.get(), roots[0]);
    // The clone is not in the list the loader filled, so it is added here to be destroyed with the
    // rest.
    roots.push_back(copy);
    for (GameObject* r : roots) tw.world().DestroyNow(r);
}

// Loads through tw rather than Load, so the objects live in the test world and are found by name
// there.
TEST_F(LoaderTest, ActionListsCallTheirMethodsAndSurviveBadTargets) {
    ASSERT_TRUE(tw.LoadJson(R"({"objects": [
        {"name": "a", "id": "a", "components": [{"type": "LoaderProbe", "_onDone": [
            {"target": "#b", "component": "LoaderProbe", "method": "Hit", "arg": 3},
            {"target": "#b", "component": "LoaderProbe", "method": "Fail"},
            {"target": "#c", "component": "LoaderProbe", "method": "Ping"},
            {"target": "#b", "method": "SetActive", "arg": false}]}]},
        {"name": "b", "id": "b", "components": [{"type": "LoaderProbe"}]},
        {"name": "c", "id": "c", "components": [{"type": "LoaderProbe"}]}
    ]})"));
    auto* a = tw.Find("a")->GetComponent<LoaderProbe>();
    GameObject* b = tw.Find("b");
    // Destroyed after loading, when the third action already refers to its probe, which leaves
    // that action with a dead target.
    DestroyImmediate(tw.Find("c"));
    Log::Clear();
    a->_onDone.Invoke();
    // Of the four actions, Hit logs its call, Fail throws, Ping has lost its target and SetActive
    // still runs. A failure costs one log line and the list goes on.
    EXPECT_EQ(hits, std::vector<std::string>{"b.Hit3"});
    EXPECT_EQ(Log::Errors(), 2) << "one line for the throwing method, one for the dead target";
    EXPECT_EQ(Log::Errors("the probe refuses"), 1);
    EXPECT_EQ(Log::Errors("destroyed"), 1);
    EXPECT_FALSE(b->activeSelf()) << "a game object's own method";

    EXPECT_TRUE(a->_onDone.AddAction(b->GetComponent<LoaderProbe>(), "Ping"));
    // A method that is not registered is refused with a logged error and not appended, so the next
    // Invoke gains only the Ping added above.
    EXPECT_FALSE(a->_onDone.AddAction(b->GetComponent<LoaderProbe>(), "Jump"));
    EXPECT_EQ(Log::Errors("no action method \"Jump\""), 1);
    hits.clear();
    a->_onDone.Invoke();
    // The first Invoke switched b off, yet its methods still run: actions do not depend on the
    // target being active. The new Ping comes last, in the order added.
    EXPECT_EQ(hits, (std::vector<std::string>{"b.Hit3", "b.Ping"}));
}

// Entries are bare scene names. One that climbs out of the folder and one that is not a string are
// both reported at their own index, /scenes/1, after a valid first entry.
TEST_F(LoaderTest, BuildListNamesScenesAndRefusesPaths) {
    Write("scenes/build.json", R"({"scenes": ["Start", "Level1"]})");
    std::vector<std::string> names;
    LoadError error;
    ASSERT_TRUE(SceneLoader::LoadBuildList((dir / "scenes/build.json").string(), names, error)) << error.Text();
    EXPECT_EQ(names, (std::vector<std::string>{"Start", "Level1"}));

    Write("scenes/build.json", R"({"scenes": ["Start", "../../etc/passwd"]})");
    EXPECT_FALSE(SceneLoader::LoadBuildList((dir / "scenes/build.json").string(), names, error));
    EXPECT_EQ(error.path, "/scenes/1");
    Write("scenes/build.json", R"({"scenes": ["Start", 3]})");
    EXPECT_FALSE(SceneLoader::LoadBuildList((dir / "scenes/build.json").string(), names, error));
    EXPECT_EQ(error.path, "/scenes/1");
}

// Sets up three separate faults: Gone is in the build list but has no file, Spare is not in the
// list yet is checked all the same, and Bad is a prefab no scene uses. Good and Rig are valid and
// must add no line.
TEST_F(LoaderTest, CheckAllReportsOneLinePerProblem) {
    Write("scenes/build.json", R"({"scenes": ["Good", "Gone"]})");
    Write("scenes/Good.json", R"({"objects": [{"prefab": "prefabs/Rig"}]})");
    Write("scenes/Spare.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    Write("prefabs/Bad.json", R"({"name": "Bad", "colour": 1})");
    std::vector<std::string> problems = SceneLoader::CheckAll(dir.string());
    ASSERT_EQ(problems.size(), 3u) << ::testing::PrintToString(problems);
    // The order is fixed too: the listed scene comes first, then the unlisted one, then the
    // prefab.
    EXPECT_NE(problems[0].find("Gone.json"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("Spare.json: /objects/0/components/0/type"), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("Bad.json: /colour"), std::string::npos) << problems[2];
    EXPECT_EQ(Assets::Root(), dir.string()) << "the store's folder is put back";
}

}  // namespace
