// Bad data never crashes, hangs or exhausts the loader: files, nesting and lengths have limits,
// numbers have ranges, paths stay inside the assets folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/LoaderLimits.h"
#include "engine/core/Registry.h"
#include "tests/support/TestWorld.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Burst {
    int count = 0;
};

// Carries one field for each kind of range check: bounded int and float, unbounded float, vector
// items above 0, and a list of structs with a bounded member.
struct Ranged : Component {
    int _startSize = 0;
    float _timeScale = 1;
    float _free = 0;
    Vector3 _size{1, 1, 1};
    std::vector<Burst> _bursts;
};

void RegisterRanged() {
    // The fixture's constructor calls this for each test; the flag keeps the types from being
    // added again.
    static bool done = false;
    if (done) return;
    done = true;
    Types::AddStruct<Burst>("LimitsBurst").Field("count", &Burst::count, Range::Between(0, 10000));
    Types::Add<Ranged>("LimitsRanged")
        .Field("_startSize", &Ranged::_startSize, Range::Between(0, 1000))
        .Field("_timeScale", &Ranged::_timeScale, Range::Between(0, 10))
        .Field("_free", &Ranged::_free)
        .Field("_size", &Ranged::_size, Range::Above(0))
        .Field("_bursts", &Ranged::_bursts);
}

class LoaderLimits : public ::testing::Test {
protected:
    // dir must be ready before tw, which is built from its path; members are built in declaration
    // order, so dir has to stay declared above tw.
    LoaderLimits() : dir(MakeDir()), tw(dir.string()) { RegisterRanged(); }
    ~LoaderLimits() override {
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static fs::path MakeDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test's name keep test processes that run at the same time out of
        // one another's folder.
        fs::path d = fs::temp_directory_path() / ("tetherline_limits_" + std::to_string(::getpid()) + "_" + info->name());
        // Clears what an aborted run with the same process id may have left.
        fs::remove_all(d);
        fs::create_directories(d / "scenes");
        fs::create_directories(d / "prefabs");
        return d;
    }
    std::string Write(const std::string& rel, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before the path is returned.
        std::ofstream(dir / rel) << text;
        return (dir / rel).string();
    }
    // Loads a scene file; "" when it loads, else the error's text.
    std::string LoadFile(const std::string& file) {
        std::vector<GameObject*> roots;
        LoadError error;
        if (SceneLoader::LoadScene(file, roots, error)) {
            // The loaded roots are destroyed at once, so one test can load several files without
            // objects piling up in the world.
            for (GameObject* r : roots) World::Current().DestroyNow(r);
            return {};
        }
        return error.Text();
    }

    fs::path dir;
    testing_support::TestWorld tw;
};

// Children nested `levels` deep below one root object.
std::string NestedChildren(int levels) {
    std::string text = "{\"objects\": [";
    // One level gives {"objects": [{"name": "n", "children": [{"name": "leaf"}]}]}, so a level of
    // children adds two levels of JSON, an object and a list.
    for (int i = 0; i < levels; ++i) text += "{\"name\": \"n\", \"children\": [";
    text += "{\"name\": \"leaf\"}";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

TEST_F(LoaderLimits, NestingAndLengthBeyondTheLimitsAreRefusedWithTheirPath) {
    struct Case {
        std::string text;
        const char* path;  // where the limit was passed (a prefix is enough for deep ones)
        const char* message;
    } cases[] = {
        // 100,000 levels once overflowed the loader's stack.
        {NestedChildren(100000), "/objects/0/children/0/children/0", "nested deeper than the limit of 128"},
        {std::string(100000, '['), "/0/0/0", "nested deeper than the limit of 128"},
        // Shallow enough for JSON, too deep as a tree of objects.
        {NestedChildren(60), "/objects/0/children/0", "children are nested deeper than the limit of 48 levels"},
        {"{\"objects\": [" + [] {
             std::string items = "{}";
             // With the {} already there this makes kJsonLength + 1 items, so the first one over
             // the limit has index 100000.
             for (size_t i = 0; i < DataLimits::kJsonLength; ++i) items += ",{}";
             return items;
         }() + "]}",
         "/objects/100000", "the list has more than the limit of 100000 items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string file = Write("scenes/Deep.json", c.text);
        std::string error = LoadFile(file);
        EXPECT_NE(error.find(file + ": " + c.path), std::string::npos) << error.substr(0, 300);
        EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 300);
    }
    // 40 levels make 83 levels of JSON, under 128, and 40 of children, under 48. The 60 levels
    // above make 2 + 2 * 60 + 1 = 123, so the JSON limit lets them through and the limit on
    // children stops them.
    EXPECT_EQ(LoadFile(Write("scenes/Fine.json", NestedChildren(40))), "") << "real trees are far shallower";
}

TEST_F(LoaderLimits, OnlyRegularFilesWithinTheirSizeLimitAreRead) {
    std::string big = (dir / "scenes/Big.json").string();
    {
        // The block closes the stream, so the whole file is written before its size is looked at.
        std::ofstream out(big);
        // The name alone is as long as the limit, so the text around it puts the file over.
        out << "{\"name\": \"" << std::string(DataLimits::kSceneBytes, 'x') << "\"}";
    }
    // Opening a pipe that has no writer for plain reading blocks, so the loader must look at the
    // kind of file first.
    ASSERT_EQ(::mkfifo((dir / "scenes/Pipe.json").c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        {"/dev/zero", "is not a regular file"},  // once read until the machine ran out of memory
        {(dir / "scenes/Pipe.json").string(), "is not a regular file"},  // once blocked for ever
        {(dir / "scenes").string(), "is a folder, not a file"},
        {big, "is larger than the 8 MiB limit of scene and prefab files"},
    };
    for (const Case& c : cases) {
        std::string error = LoadFile(c.file);
        EXPECT_EQ(error, c.file + ": " + c.message);
    }
    std::string text, why;
    EXPECT_FALSE(ReadDataFile(Write("prefs.json", std::string(DataLimits::kSettingsBytes + 1, ' ')), DataFile::Settings,
                              text, why));
    EXPECT_EQ(why, "is larger than the 1 MiB limit of settings files");
}

TEST_F(LoaderLimits, PrefabsNestedInsideOneAnotherStopAtTheLimit) {
    // P0 holds P1 holds P2 ... each a distinct file, so no cycle is ever seen.
    for (int i = 0; i < 40; ++i)
        Write("prefabs/P" + std::to_string(i) + ".json",
              "{\"name\": \"p\", \"children\": [{\"prefab\": \"prefabs/P" + std::to_string(i + 1) + "\"}]}");
    // Ends the chain of 41 files with a prefab that has no further reference, so no missing file
    // can be the cause of the failure.
    Write("prefabs/P40.json", "{\"name\": \"last\"}");
    std::string error = LoadFile(Write("scenes/Chain.json", R"({"objects": [{"prefab": "prefabs/P0"}]})"));
    EXPECT_NE(error.find("prefabs are nested inside one another deeper than the limit of 12"), std::string::npos)
        << error;
}

TEST_F(LoaderLimits, ValuesOutsideTheirDeclaredRangesFailTheLoadWithTheirPath) {
    struct Case {
        const char* field;
        const char* path;
        const char* message;
    } cases[] = {
        {R"("_startSize": 100000000)", "/_startSize", "100000000 is out of range 0..1000"},
        {R"("_timeScale": 1e30)", "/_timeScale", "1e+30 is out of range 0..10"},
        {R"("_timeScale": -0.5)", "/_timeScale", "-0.5 is out of range 0..10"},
        {R"("_free": 1e39)", "/_free", "the number 1e+39 is too large"},  // infinite as a float
        {R"("_size": [1, 0, 1])", "/_size", "item 1: 0 is out of range above 0"},
        {R"("_size": [1, 1, -1e40])", "/_size", "item 2 -1e+40 is too large"},
        {R"("_bursts": [{"count": 5}, {"count": 2147483647}])", "/_bursts/1/count", "2147483647 is out of range 0..10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string json = std::string(R"({"objects": [{"components": [{"type": "LimitsRanged", )") + c.field + "}]}]}";
        std::vector<GameObject*> roots;
        LoadError error;
        EXPECT_FALSE(SceneLoader::LoadSceneJson(Json::parse(json), "inline.json", roots, error));
        // The path leads from the scene to the failing field, as in
        // /objects/0/components/0/_bursts/1/count, where item 0 with its count of 5 passed.
        EXPECT_EQ(error.path, std::string("/objects/0/components/0") + c.path);
        EXPECT_NE(error.what.find(c.message), std::string::npos) << error.what;
        // A failed load hands back no roots, so the caller has nothing to destroy.
        EXPECT_TRUE(roots.empty());
    }
    std::vector<GameObject*> roots;
    LoadError error;
    // 1000 and 0 are the ends of closed ranges, 0.001 is just above the open end at 0, and -3e38
    // fits a float, whose limit is about 3.4e38.
    ASSERT_TRUE(SceneLoader::LoadSceneJson(
        Json::parse(R"({"objects": [{"components": [{"type": "LimitsRanged", "_startSize": 1000, "_timeScale": 0,
                        "_free": -3e38, "_size": [0.001, 2, 3], "_bursts": [{"count": 0}]}]}]})"),
        "inline.json", roots, error))
        << error.Text() << " (the ends of a range are inside it)";
    for (GameObject* r : roots) World::Current().DestroyNow(r);
}

TEST_F(LoaderLimits, TheCheckListsEveryOutOfRangeValueAndTheTransformsToo) {
    Write("scenes/build.json", R"({"scenes": ["Bad"]})");
    Write("scenes/Bad.json", R"({"objects": [
        {"transform": {"scale": [1, 0, 1]}, "components": [{"type": "LimitsRanged", "_startSize": -1, "_timeScale": 11}]},
        {"transform": {"position": [0, 1e9, 0]}, "components": [{"type": "LimitsRanged", "_bursts": [{"count": -4}]}]},
        {"prefab": "prefabs/Bad", "children": [{"components": [{"type": "LimitsRanged", "_startSize": 5000}]}]}]})");
    Write("prefabs/Bad.json", R"({"name": "b", "components": [{"type": "LimitsRanged", "_size": [0, 0, 0]}]})");
    // Unlike a load, which stops at its first error, the check goes on and returns each problem as
    // one line of file, path and message.
    std::vector<std::string> problems = SceneLoader::CheckAll(dir.string());
    std::string bad = (dir / "scenes/Bad.json").string(), prefab = (dir / "prefabs/Bad.json").string();
    std::vector<std::string> expected = {
        bad + ": /objects/0/transform/scale: item 1: 0 is out of range above 0 and at most 100000",
        bad + ": /objects/0/components/0/_startSize: -1 is out of range 0..1000",
        bad + ": /objects/0/components/0/_timeScale: 11 is out of range 0..10",
        bad + ": /objects/1/transform/position: item 1: 1000000000.0 is out of range -1000000..1000000",
        bad + ": /objects/1/components/0/_bursts/0/count: -4 is out of range 0..10000",
        // Inside an instance of a prefab with a bad value of its own: once stood in for by an
        // empty object, which hid it.
        bad + ": /objects/2/children/0/components/0/_startSize: 5000 is out of range 0..1000",
        prefab + ": /components/0/_size: item 0: 0 is out of range above 0",
    };
    // Compares the whole list, so the order counts and an extra or repeated problem fails too. The
    // prefab's bad value is listed once, under its own file, though the scene uses the prefab as
    // well.
    EXPECT_EQ(problems, expected);

    // In play the first one fails the load on its own.
    std::string error = LoadFile(bad);
    EXPECT_EQ(error, expected[0]);
}

TEST_F(LoaderLimits, AssetPathsNeverLeaveTheAssetsFolder) {
    std::string outside = (fs::temp_directory_path() / ("tetherline_outside_" + std::to_string(::getpid()) + ".json")).string();
    // A valid prefab that exists, so the refusal has to come from where it lies.
    std::ofstream(outside) << R"({"name": "outside"})";
    // As text, paths through this link and the one below stay inside the folder; following the
    // links is what leads out.
    fs::create_symlink(outside, dir / "prefabs/Link.json");
    fs::create_directory_symlink(fs::temp_directory_path(), dir / "prefabs/tmp");
    // Four ways out: a parent step, an absolute path, a linked file and a linked folder.
    // References leave out .json, hence the stem.
    const std::string refs[] = {"../outside", "/etc/passwd", "prefabs/Link", "prefabs/tmp/" + fs::path(outside).stem().string()};
    for (const std::string& ref : refs) {
        SCOPED_TRACE(ref);
        std::string error = LoadFile(Write("scenes/Out.json", R"({"objects": [{"prefab": ")" + ref + R"("}]})"));
        EXPECT_NE(error.find("/objects/0/prefab: the asset path \"" + ref + "\" leaves the assets folder"), std::string::npos)
            << error;
    }
    // Lies beside the fixture's folder, so the destructor does not remove it.
    fs::remove(outside);
}

// Equal documents with equal kinds of number: the library's == calls 1 and 1.0 equal, and a
// whole number read as a float would still load, a little differently.
bool SameDocument(const nlohmann::json& a, const nlohmann::json& b) {
    // The library has separate types for signed, unsigned and float numbers, so 1 and 1.0 differ
    // here before == could call them equal.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        // The library keeps keys sorted, so equal objects line up pair by pair whatever order the
        // text had. Sizes are equal by now, so one end check covers both iterators.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !SameDocument(ia.value(), ib.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameDocument(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

// What the library itself makes of a text: the document, or the error's words.
std::string LibraryReading(const std::string& text, nlohmann::json& doc) {
    try {
        doc = nlohmann::json::parse(text);
        return {};
    } catch (const nlohmann::json::exception& e) {
        std::string what = e.what();
        // The library's messages start with a tag in brackets, such as
        // [json.exception.parse_error.101]; the words after it are what ParseDataJson is expected
        // to repeat.
        return what.substr(what.find("] ") + 2);
    }
}

TEST(ReadingJson, EveryTextReadsAsTheLibraryReadsIt) {
    // 18446744073709551615 is the largest unsigned 64-bit number and -9223372036854775808 the
    // smallest signed one; the array after them goes one past each.
    const std::string texts[] = {
        R"({"b": 1, "a": [true, false, null], "c": {"d": "e"}})",
        "  \n\t{ }\r\n", "[]", "[ [ ], { } ]", "\"just a string\"", "17", "-0", "0.0",
        // Number kinds and edges: whole numbers keep their kind, floats round as the library's.
        "[0, -1, 18446744073709551615, -9223372036854775808, 1e3, 1E+3, 2.5e-3, -0.1, 0.30000000000000004]",
        // Too large for their kind: the library turns them into floats.
        "[18446744073709551616, -9223372036854775809]",
        "[4.9e-324, 1e-400]", "1e400", "[-1e400]",
        // Strings: escapes, \u escapes and pairs, text beyond ASCII, bytes that are not UTF-8.
        R"(["a\"b\\c\/d\b\f\n\r\t", "\u00e9\ud83d\ude00", "\ud800"])", "[\"caf\xc3\xa9\"]", "[\"\xff\"]",
        "[\"tab\tinside\"]", "[\"\x7f\"]",
        // A key written twice keeps its last value.
        R"({"a": 1, "a": [2]})",
        "\xef\xbb\xbf{\"bom\": 1}",
        // Malformed: each keeps the library's words, line and column.
        "", "{", "[1,]", R"({"a" 1})", R"({"a": 1,})", "[01]", "[1.]", "[.5]", "[-]", "[1e]", "[+1]", "tru", "nulls",
        "[1] [2]", "{\n  \"a\": 1\n  \"b\": 2\n}", "[\"unterminated]", "{1: 2}", "[\"a\\x\"]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        nlohmann::json expected;
        std::string expectedError = LibraryReading(text, expected);
        nlohmann::json doc;
        std::string path, why;
        const bool read = ParseDataJson(text, doc, path, why);
        // Both must accept or both must refuse; after that the documents or the error words are
        // compared.
        EXPECT_EQ(read, expectedError.empty()) << why;
        if (read) EXPECT_TRUE(SameDocument(doc, expected)) << doc.dump() << " against " << expected.dump();
        else EXPECT_EQ(why, "malformed JSON: " + expectedError);
    }
}

TEST(ReadingJson, EveryAssetReadsAsTheLibraryReadsIt) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(TETHERLINE_ASSETS)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::string text, why, path;
        ASSERT_TRUE(ReadDataFile(entry.path().string(), DataFile::Asset, text, why)) << why;
        nlohmann::json doc, expected;
        // An asset must be valid to the library as well, or there is no document to compare with.
        ASSERT_EQ(LibraryReading(text, expected), "");
        ASSERT_TRUE(ParseDataJson(text, doc, path, why)) << why;
        EXPECT_TRUE(SameDocument(doc, expected));
        ++files;
    }
    // Without a floor on the count the test would pass on an empty or wrong folder, having
    // compared nothing.
    EXPECT_GT(files, 30);
}

}  // namespace
