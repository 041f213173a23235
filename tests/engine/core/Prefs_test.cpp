/*
 * Runs PlayerPrefs against real files in a temporary folder and checks both the values it returns
 * and the bytes left on disk. Open loads prefs.json, SetInt and DeleteKey rewrite it at once, and
 * Close forgets the keys held in memory. Damaged content is set aside under a corrupt name instead
 * of being lost. PlayerPrefs and Log are shared by the whole process, so the fixture resets both
 * before a test body runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Returns the file's exact bytes as text. A file that cannot be opened gives an empty string, so
// absence is checked separately with fs::exists.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives a test its own empty folder, named from the process id and the test name so that parallel
// runs do not share files. The store is closed before the folder is deleted, so no test leaves it
// open on a path that is gone.
class PrefsTest : public ::testing::Test {
protected:
    PrefsTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("tetherline_prefs_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        PlayerPrefs::Close();
        Log::Clear();
    }
    ~PrefsTest() override {
        PlayerPrefs::Close();
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    fs::path file() const { return dir / "prefs.json"; }
    fs::path dir;
};

TEST_F(PrefsTest, AWriteIsVisibleAtOnceAndOnDisk) {
    PlayerPrefs::Open(dir.string());
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 7), 7);
    PlayerPrefs::SetInt("CurrentLevel", 2);
    EXPECT_TRUE(PlayerPrefs::HasKey("CurrentLevel"));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2);
    EXPECT_EQ(ReadAll(file()), "{\"CurrentLevel\": 2}\n");
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));

    // Closing drops the value from memory, so the 2 seen after reopening can only have come from
    // the file.
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
    PlayerPrefs::Open(dir.string());
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2) << "read back from the file";
    PlayerPrefs::DeleteKey("CurrentLevel");
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
    EXPECT_EQ(ReadAll(file()), "{}\n");
    EXPECT_EQ(Log::Errors(), 0);
}

TEST_F(PrefsTest, ACrashBeforeTheRenameLeavesTheLastGoodFile) {
    // What a kill between writing the temp file and renaming it leaves behind.
    Write("prefs.json", "{\"CurrentLevel\": 3}\n");
    // The temp file holds a half-written object. Loading must take the complete prefs.json beside
    // it and not this newer but cut-off text.
    Write("prefs.json.tmp", "{\"CurrentLev");
    PlayerPrefs::Open(dir.string());
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);
    EXPECT_EQ(Log::Errors(), 0);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp")) << "the stale temp file is cleared away";
    PlayerPrefs::SetInt("CurrentLevel", 4);
    EXPECT_EQ(ReadAll(file()), "{\"CurrentLevel\": 4}\n");
}

TEST_F(PrefsTest, AnUnreadableFileIsMovedAsideAndPlayStartsFromDefaults) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // This text is well-formed, with over two million padding characters. A non-integer value
    // alone would still leave CurrentLevel readable, so getting the default 1 and not 3 shows that
    // the whole file was refused.
    const std::string huge = "{\"CurrentLevel\": 3, \"Pad\": \"" + std::string(2 << 20, 'x') + "\"}";
    const std::string bad[] = {"{\"CurrentLevel\": 3", "[1, 2]", "", deep, huge};
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 40));
        Log::Clear();
        // Frees the plain corrupt name for this round. With the last round's copy still there, the
        // new one would get a numbered name and the checks below would look at the wrong file.
        fs::remove(dir / "prefs.json.corrupt");
        Write("prefs.json", text);
        PlayerPrefs::Open(dir.string());
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
        EXPECT_EQ(Log::Errors(), 1);
        EXPECT_EQ(Log::Errors("prefs.json is unreadable, moved aside to prefs.json.corrupt: "), 1);
        EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), text) << "the old bytes are kept for a look";
        EXPECT_FALSE(fs::exists(file()));
        // After the bad file is moved away, a normal write must create a fresh prefs.json in its
        // place.
        PlayerPrefs::SetInt("CurrentLevel", 5);
        EXPECT_EQ(ReadAll(file()), "{\"CurrentLevel\": 5}\n");
        PlayerPrefs::Close();
    }
}

TEST_F(PrefsTest, AKeyOfAnotherTypeLeavesTheReadableKeysAloneAndTheOldFileIsKept) {
    // The three values of Other fail as integers in different ways: a string, a fraction, and
    // 3000000000, which is above the 32-bit maximum of 2147483647. The bad key stands before or
    // after the good one, so its position must not matter.
    const std::string cases[] = {"{\"CurrentLevel\": 4, \"Other\": \"x\"}", "{\"Other\": 2.5, \"CurrentLevel\": 4}",
                                 "{\"CurrentLevel\": 4, \"Other\": 3000000000}"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        Log::Clear();
        fs::remove(dir / "prefs.json.corrupt");
        Write("prefs.json", text);
        PlayerPrefs::Open(dir.string());
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 4) << "the readable key is kept";
        EXPECT_FALSE(PlayerPrefs::HasKey("Other"));
        EXPECT_EQ(Log::Errors("prefs.json: not an integer: \"Other\"; the file is kept as prefs.json.corrupt"), 1);
        EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), text) << "the key that could not be read is still on disk";
        EXPECT_EQ(ReadAll(file()), "{\"CurrentLevel\": 4}\n") << "rewritten at once, so the next start reads it clean";
        PlayerPrefs::Close();
    }
}

// The first copy takes the plain name and later ones count from 2, so an earlier copy is not
// overwritten by the next damaged file.
TEST_F(PrefsTest, EveryCorruptFileIsKeptUnderItsOwnNumber) {
    const std::string texts[] = {"first {", "second [", "third"};
    for (const std::string& text : texts) {
        Write("prefs.json", text);
        PlayerPrefs::Open(dir.string());
        PlayerPrefs::Close();
    }
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), "first {");
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt.2"), "second [");
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt.3"), "third");
    EXPECT_EQ(Log::Errors("moved aside to prefs.json.corrupt.3: "), 1);
}

TEST_F(PrefsTest, APrefsFileThatIsNotARegularFileIsNeverRead) {
    fs::create_directories(file());  // a folder where the file should be
    PlayerPrefs::Open(dir.string());
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
    EXPECT_EQ(Log::Errors("prefs.json is unreadable"), 1);
    EXPECT_TRUE(fs::is_directory(file())) << "a folder is not moved or written over";
    // The folder has to go before mkfifo, which fails when the name is already taken.
    PlayerPrefs::Close();
    fs::remove_all(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    Log::Clear();
    PlayerPrefs::Open(dir.string());  // would block for ever if it opened the FIFO for reading
    EXPECT_EQ(Log::Errors("is not a regular file"), 1);
}

// No Open call is made here. The fixture's Close leaves the store without a folder, so SetInt has
// nowhere to write and must not report that as an error.
TEST_F(PrefsTest, BeforeOpenKeysLiveInMemoryOnly) {
    PlayerPrefs::SetInt("CurrentLevel", 9);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 9);
    EXPECT_TRUE(PlayerPrefs::dataDir().empty());
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(Log::Errors(), 0);
}

TEST_F(PrefsTest, AFolderThatCannotBeWrittenIsAnErrorLineNotACrash) {
    PlayerPrefs::Open(dir.string());
    // A folder in the temp file's place makes the write fail even for root, which a read-only
    // folder would not. It is made after Open, because Open clears away a leftover temp file.
    fs::create_directories(dir / "prefs.json.tmp");  // the temp file cannot be made
    PlayerPrefs::SetInt("CurrentLevel", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2) << "play goes on with the value in memory";
    EXPECT_EQ(Log::Errors("prefs.json cannot be written"), 1);
}

}  // namespace
