/*
 * Checks the asset store: loading by path, keeping one object for a path, refusing what does not
 * fit, and letting go of what no scene needs any more. The fixture writes small JSON files into a
 * temporary folder, and the tests point Assets::Root at its "root" folder. The scene tests then
 * load scenes whose one object holds assets, and watch which of them survive the next load. They
 * watch through Ref, which reads as null once its object is deleted, and through CachedCount.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Has a plain value, a list and a reference to a prefab. The reference makes loading one asset ask
// for another.
struct AssetTuning : DataAsset {
    float speed = 1;
    std::vector<int> steps;
    Ref<GameObject> prefab;
};
// A second asset type, so that asking for the wrong one can be tested.
struct AssetOther : DataAsset {
    int count = 0;
};
// A scene object holding assets, as a renderer holds its materials.
struct AssetHolder : Component {
    Ref<AssetTuning> tuning;
    Ref<GameObject> prefab;
};
struct KeptAcrossLoads : Component {
    // Takes its object out of the scene's lifetime, so the assets it holds must outlive the scene
    // that asked for them.
    void Awake() override { DontDestroyOnLoad(gameObject()); }
};

void RegisterAssetTypes() {
    // The fixture's constructor calls this for every test, while the registered types stay for the
    // whole process, so the work is done once.
    static bool done = false;
    if (done) return;
    done = true;
    Types::Add<AssetTuning>("AssetTuning")
        .Base<DataAsset>()
        .Field("speed", &AssetTuning::speed)
        .Field("steps", &AssetTuning::steps)
        .Field("prefab", &AssetTuning::prefab);
    Types::Add<AssetOther>("AssetOther").Base<DataAsset>().Field("count", &AssetOther::count);
    Types::Add<AssetHolder>("AssetHolder").Field("tuning", &AssetHolder::tuning).Field("prefab", &AssetHolder::prefab);
    Types::Add<KeptAcrossLoads>("KeptAcrossLoads");
}

// A scene of one object holding `tuning` and `prefab` (asset paths, or null).
std::string HolderScene(const std::string& tuning, const std::string& prefab = "", bool kept = false) {
    // An empty path becomes a JSON null and another one a quoted string. HolderScene("data/a")
    // thus gives a holder with "tuning": "data/a" and "prefab": null.
    auto text = [](const std::string& path) { return path.empty() ? std::string("null") : "\"" + path + "\""; };
    std::string components =
        R"({"type": "AssetHolder", "tuning": )" + text(tuning) + R"(, "prefab": )" + text(prefab) + "}";
    if (kept) components += R"(, {"type": "KeptAcrossLoads"})";
    return R"({"name": "S", "objects": [{"name": "holder", "components": [)" + components + "]}]}";
}

class AssetsTest : public ::testing::Test {
protected:
    AssetsTest() : dir(MakeDir()), tw(std::make_unique<testing_support::TestWorld>(dir.string())) {
        RegisterAssetTypes();
        // Written as b, a, c on purpose, so that name order differs from the order of creation.
        Write("data/b.json", R"({"type": "AssetTuning", "speed": 2})");
        Write("data/a.json", R"({"type": "AssetTuning", "speed": 1, "steps": [1, 2], "prefab": "prefabs/Box"})");
        Write("data/c.json", R"({"type": "AssetTuning", "speed": 3})");
        Write("data/other.json", R"({"type": "AssetOther", "count": 4})");
        Write("data/notes.txt", "not an asset");
        Write("prefabs/Box.json", R"({"name": "Box"})");
        Write("secret.json", R"({"type": "AssetTuning"})");
    }
    ~AssetsTest() override {
        // The world goes first, while its folder is still there. With the error code remove_all
        // reports a failure instead of throwing, which would end the program inside a destructor.
        tw.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static fs::path MakeDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep tests apart that run side by side. Whatever an
        // earlier run left under the same name is cleared first.
        fs::path d = fs::temp_directory_path() / ("tetherline_assets_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(d);
        fs::create_directories(d / "root");
        return d;
    }
    void Write(const std::string& rel, const std::string& text) {
        // secret.json is put beside "root" and not in it. The paths that climb out of the root
        // thus lead to a real asset, and a null for them means refused and not missing.
        fs::path p = rel == "secret.json" ? dir / rel : dir / "root" / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

    // Must stay above tw: members are initialised in the order they are declared, and tw is built
    // from dir.
    fs::path dir;
    std::unique_ptr<testing_support::TestWorld> tw;
};

TEST_F(AssetsTest, LoadsDataAssetsByPathAndCachesThem) {
    Assets::Root((dir / "root").string());
    auto* a = Assets::Load<AssetTuning>("data/a");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->speed, 1);
    EXPECT_EQ(a->steps, (std::vector<int>{1, 2}));
    // The name is the last part of the path, without a folder or an ending.
    EXPECT_EQ(a->name(), "a");
    ASSERT_NE(a->prefab, nullptr);
    EXPECT_TRUE(a->prefab->isTemplate());
    // The prefab that came in through the reference is the same object that a direct load gives,
    // so both ways share one cache.
    EXPECT_EQ(a->prefab.get(), Assets::Load<GameObject>("prefabs/Box"));
    EXPECT_EQ(Assets::Load<AssetTuning>("data/a"), a) << "one asset per path";
    // Asking by the base type is allowed and gives the same object as asking by its own type.
    EXPECT_EQ(Assets::Load<DataAsset>("data/other"), Assets::Load<AssetOther>("data/other"));
}

TEST_F(AssetsTest, AMissingAssetIsNullWithoutALogLine) {
    Assets::Root((dir / "root").string());
    Log::Clear();
    EXPECT_EQ(Assets::Load<AssetTuning>("data/nope"), nullptr);
    EXPECT_EQ(Assets::Load<GameObject>("prefabs/Nope"), nullptr);
    EXPECT_EQ(Log::Errors(), 0);
    std::string error;
    // This form takes the wanted type as a value and gives the reason for a null through error.
    // The template form above gives just the null.
    EXPECT_EQ(Assets::Load("data/nope", std::type_index(typeid(AssetTuning)), error), nullptr);
    EXPECT_NE(error.find("no asset \"data/nope\""), std::string::npos) << error;
}

TEST_F(AssetsTest, AnAssetOfAnotherTypeIsRefusedWithItsReason) {
    Assets::Root((dir / "root").string());
    std::string error;
    EXPECT_EQ(Assets::Load("data/other", std::type_index(typeid(AssetTuning)), error), nullptr);
    EXPECT_NE(error.find("is a AssetOther, not a AssetTuning"), std::string::npos) << error;
}

TEST_F(AssetsTest, LoadAllGivesAFolderInNameOrder) {
    Assets::Root((dir / "root").string());
    Log::Clear();
    // Files of another type or without .json are passed over, and the empty log below shows that
    // this is not treated as an error.
    std::vector<AssetTuning*> all = Assets::LoadAll<AssetTuning>("data");
    ASSERT_EQ(all.size(), 3u) << "other.json is another type and notes.txt no asset";
    EXPECT_EQ(all[0]->name(), "a");
    EXPECT_EQ(all[1]->name(), "b");
    EXPECT_EQ(all[2]->name(), "c");
    EXPECT_EQ(Log::Errors(), 0);
    EXPECT_TRUE(Assets::LoadAll<AssetTuning>("nothing-here").empty());
}

TEST_F(AssetsTest, PathsThatLeaveTheRootAreRefused) {
    Assets::Root((dir / "root").string());
    // One path climbs at once, one goes a folder down and then two up, one is absolute and one is
    // empty.
    for (const char* path : {"../secret", "data/../../secret", "/etc/passwd", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Assets::FileFor(path), "");
        EXPECT_EQ(Assets::Load<AssetTuning>(path), nullptr);
    }
    EXPECT_TRUE(Assets::LoadAll<AssetTuning>("..").empty());
    // A path inside the root does give a file, so the empty results above are not simply what
    // FileFor returns for everything.
    EXPECT_EQ(Assets::FileFor("data/a.json"), (dir / "root" / "data" / "a.json").string());
}

TEST_F(AssetsTest, AFreshWorldStartsWithAnEmptyCache) {
    Assets::Root((dir / "root").string());
    AssetTuning* first = Assets::Load<AssetTuning>("data/a");
    ASSERT_NE(first, nullptr);
    Ref<AssetTuning> ref(first);
    // The id is kept because addresses can be reused: the second asset may lie where the first one
    // was, so comparing pointers would prove nothing.
    uint64_t id = first->instanceId();
    tw.reset();
    EXPECT_EQ(ref, nullptr) << "the store deleted what it made";
    // The new world is given the "root" folder directly, so no call of Assets::Root is needed
    // before loading.
    tw = std::make_unique<testing_support::TestWorld>((dir / "root").string());
    AssetTuning* second = Assets::Load<AssetTuning>("data/a");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->instanceId(), id);
}

// Scene by scene: "data/a" asks for "prefabs/Box" while it loads, so Box goes where a goes.
class SceneAssetsTest : public AssetsTest {
protected:
    SceneAssetsTest() {
        Write("scenes/UsesA.json", HolderScene("data/a"));
        Write("scenes/AlsoUsesA.json", HolderScene("data/a"));
        Write("scenes/UsesCAndBox.json", HolderScene("data/c", "prefabs/Box"));
        Write("scenes/KeepsC.json", HolderScene("data/c", "", true));
        Write("scenes/Empty.json", R"({"name": "Empty", "objects": []})");
        // The first component asks for data/c and is fine, and the second has an unknown field.
        // The load therefore fails after an asset was already asked for.
        Write("scenes/Broken.json", R"({"name": "Broken", "objects": [{"name": "h", "components": [
            {"type": "AssetHolder", "tuning": "data/c"}, {"type": "AssetHolder", "nope": 1}]}]})");
        Assets::Root((dir / "root").string());
    }
    AssetHolder* Holder() {
        // Looked up anew at each call, as a load replaces the holder along with its scene.
        GameObject* go = tw->Find("holder");
        return go ? go->GetComponent<AssetHolder>() : nullptr;
    }
};

TEST_F(SceneAssetsTest, WhatOnlyTheOldSceneUsedGoesOnceTheNextSceneReplacesIt) {
    ASSERT_TRUE(tw->Load("UsesA"));
    Ref<AssetTuning> a = Holder()->tuning;
    ASSERT_NE(a, nullptr);
    Ref<GameObject> box = a->prefab;
    ASSERT_NE(box, nullptr);
    // The scene names a alone; the second one is Box, which a asked for.
    EXPECT_EQ(Assets::CachedCount(), 2);

    // Only a is asked for again; Box, which a asked for, stays with it.
    ASSERT_TRUE(tw->Load("AlsoUsesA"));
    // Equal to the old Ref, which would read null if a had been deleted and loaded again between
    // the scenes.
    EXPECT_EQ(Holder()->tuning, a);
    EXPECT_NE(box, nullptr);

    ASSERT_TRUE(tw->Load("UsesCAndBox"));
    EXPECT_EQ(a, nullptr) << "no scene asks for a any more";
    EXPECT_EQ(Holder()->prefab, box) << "the new scene asks for Box itself";
    Ref<AssetTuning> c = Holder()->tuning;
    EXPECT_NE(c, nullptr);
    // c and Box. Box was brought in by a, but the new scene names it too, so it does not go with
    // a.
    EXPECT_EQ(Assets::CachedCount(), 2);

    ASSERT_TRUE(tw->Load("UsesA"));
    EXPECT_EQ(c, nullptr);
    ASSERT_NE(Holder()->tuning, nullptr) << "a dropped asset loads again when asked for";
    EXPECT_FLOAT_EQ(Holder()->tuning->speed, 1);
    // a is a new object by now, but its prefab is the Box that stayed in the cache through both
    // loads.
    EXPECT_EQ(Holder()->tuning->prefab, box);

    ASSERT_TRUE(tw->Load("Empty"));
    EXPECT_EQ(box, nullptr) << "the template went back to the world";
    EXPECT_EQ(Assets::CachedCount(), 0);
    // Runs two frames after the template is gone, to show that the world does not stumble over
    // what was deleted.
    tw->Step(2);
}

TEST_F(SceneAssetsTest, AssetsAskedForByCodeOrByAKeptObjectsSceneStay) {
    // Asked for outside a scene load, so it belongs to no scene and no change of scene takes it
    // away.
    Ref<AssetTuning> b = Assets::Load<AssetTuning>("data/b");
    ASSERT_TRUE(tw->Load("KeepsC"));
    ASSERT_TRUE(tw->Load("UsesA"));
    ASSERT_TRUE(tw->Load("Empty"));
    EXPECT_NE(b, nullptr) << "code may keep what it asked for anywhere";
    // Empty has no objects and the holder of UsesA went with its scene, so this is the holder that
    // KeepsC made.
    GameObject* kept = tw->Find("holder");
    ASSERT_NE(kept, nullptr);
    Ref<AssetTuning> c = kept->GetComponent<AssetHolder>()->tuning;
    ASSERT_NE(c, nullptr) << "the kept object's asset stays";
    EXPECT_FLOAT_EQ(c->speed, 3);
    // The two left are b, asked for by code, and c, held by the kept object.
    EXPECT_EQ(Assets::CachedCount(), 2) << "a and Box went with their scene";
}

TEST_F(SceneAssetsTest, AFailedLoadLeavesTheLoadedScenesAssetsAlone) {
    ASSERT_TRUE(tw->Load("UsesA"));
    Ref<AssetTuning> a = Holder()->tuning;
    Log::Clear();
    // The failed load must leave the old scene standing with a, Box and the holder untouched, and
    // log a single error.
    EXPECT_FALSE(tw->world().LoadSceneNow("Broken"));
    EXPECT_EQ(Log::Errors(), 1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a->prefab, nullptr);
    EXPECT_EQ(Holder()->tuning, a);
    // What the broken build asked for (c) goes with the next load, like the old scene's.
    ASSERT_TRUE(tw->Load("Empty"));
    EXPECT_EQ(a, nullptr);
    // Nothing is left, so c did not stay behind although the scene that asked for it was never
    // finished.
    EXPECT_EQ(Assets::CachedCount(), 0);
}

}  // namespace
