#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    Write("prefs.json.tmp", "{\"CurrentLev");
    PlayerPrefs::Open(dir.string());
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);
    EXPECT_EQ(Log::Errors(), 0);
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp")) << "the stale temp file is cleared away";
    PlayerPrefs::SetInt("CurrentLevel", 4);
    EXPECT_EQ(ReadAll(file()), "{\"CurrentLevel\": 4}\n");
}

TEST_F(PrefsTest, AnUnreadableFileIsMovedAsideAndPlayStartsFromDefaults) {
    const char* bad[] = {"{\"CurrentLevel\": 3", "[1, 2]", "{\"CurrentLevel\": \"three\"}", "{\"CurrentLevel\": 2.5}", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        Log::Clear();
        fs::remove(dir / "prefs.json.corrupt");
        Write("prefs.json", text);
        PlayerPrefs::Open(dir.string());
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel", 1), 1);
        EXPECT_EQ(Log::Errors(), 1);
        EXPECT_EQ(Log::Errors("prefs.json is unreadable, moved aside to prefs.json.corrupt: "), 1);
        EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), text) << "the old bytes are kept for a look";
        EXPECT_FALSE(fs::exists(file()));
        PlayerPrefs::SetInt("CurrentLevel", 5);
        EXPECT_EQ(ReadAll(file()), "{\"CurrentLevel\": 5}\n");
        PlayerPrefs::Close();
    }
}

TEST_F(PrefsTest, BeforeOpenKeysLiveInMemoryOnly) {
    PlayerPrefs::SetInt("CurrentLevel", 9);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 9);
    EXPECT_TRUE(PlayerPrefs::dataDir().empty());
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(Log::Errors(), 0);
}

TEST_F(PrefsTest, AFolderThatCannotBeWrittenIsAnErrorLineNotACrash) {
    PlayerPrefs::Open(dir.string());
    fs::create_directories(dir / "prefs.json.tmp");  // the temp file cannot be made
    PlayerPrefs::SetInt("CurrentLevel", 2);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 2) << "play goes on with the value in memory";
    EXPECT_EQ(Log::Errors("prefs.json cannot be written"), 1);
}

}  // namespace
