/*
 * Checks that FilePublisher appends analytics events to analytics.jsonl as one JSON object per
 * line, and that Publisher holds at most one replaceable instance. Events are written during the
 * call itself, so the tests read the file while the publisher is still alive. A write that fails
 * shows up only as a logged error.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/Publisher.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Splits the file into lines without their newlines. A missing file gives an empty vector.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The folder name depends on the process id alone, so tests in one process reuse it and the
// constructor must empty it first. The destructor drops the shared instance before deleting the
// folder that instance may write to.
class PublisherTest : public ::testing::Test {
protected:
    PublisherTest() {
        dir = fs::temp_directory_path() / ("tetherline_publisher_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Log::Clear();
    }
    ~PublisherTest() override {
        Publisher::SetInstance(nullptr);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(PublisherTest, WritesOneJsonObjectPerLineWithTheKeysInOrder) {
    {
        FilePublisher p(dir.string());
        p.LevelStart("level_3", true, "", "");
        p.LevelFinished("level_3", 0, 12, "", "", "");
        // Each line is on disk as soon as it is written, before the publisher goes away.
        EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 2u);
    }
    // A second publisher on the same folder must append: two lines from the first and one from
    // this one make three.
    FilePublisher again(dir.string());
    again.LevelStart("level_4", false, "gold \"x\"", "arcade");
    EXPECT_EQ(Lines(dir / "analytics.jsonl"),
              (std::vector<std::string>{
                  R"({"event":"level_start","level_id":"level_3","fps":true,"skin":"","game_type":""})",
                  R"({"event":"level_finished","level_id":"level_3","result":0,"time":12,"reason":"","enemy":"","game_type":""})",
                  R"({"event":"level_start","level_id":"level_4","fps":false,"skin":"gold \"x\"","game_type":"arcade"})"}));
    EXPECT_EQ(Log::Errors(), 0);
}

TEST_F(PublisherTest, AFailedWriteIsOneErrorLineAndNoCrash) {
    // The parent folder does not exist, so the file cannot be created. Each of the two calls logs
    // its own error, taking the count from 1 to 2.
    FilePublisher p((dir / "missing" / "folder").string());
    p.LevelStart("level_1", true, "", "");
    EXPECT_EQ(Log::Errors("analytics"), 1);
    p.LevelFinished("level_1", 1, 3, "", "", "");
    EXPECT_EQ(Log::Errors("analytics"), 2);
}

TEST_F(PublisherTest, TheInstanceIsOptionalAndReplaceable) {
    EXPECT_EQ(Publisher::Instance(), nullptr);
    Publisher::SetInstance(std::make_unique<FilePublisher>(dir.string()));
    ASSERT_NE(Publisher::Instance(), nullptr);
    Publisher::Instance()->LevelStart("level_1", true, "", "");
    Publisher::SetInstance(nullptr);
    EXPECT_EQ(Publisher::Instance(), nullptr);
    EXPECT_EQ(Lines(dir / "analytics.jsonl").size(), 1u);
}

}  // namespace
