#pragma once
// What the level-frame tests share: a headless world on the test assets, a publisher that keeps the
// reports it is sent, and the static values a test may change, restored when it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/RunState.h"
#include "engine/core/Loader.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/services/Publisher.h"
#include "game/frame/FlySettings.h"
#include "game/frame/LevelManager.h"
#include "tests/support/TestWorld.h"

namespace frame_test {

inline const std::string kTestAssets = TETHERLINE_SOURCE_DIR "/tests/assets";

/// The log's error lines, for failure messages.
inline std::string ErrorLines() {
    std::string out;
    for (const engine::LogLine& line : engine::Log::Lines())
        if (line.level == engine::LogLevel::Error) out += line.text + "\n";
    return out;
}

struct Report {
    std::string kind;  // "start" or "finish"
    std::string levelId;
    int result = -1;
    int time = -1;
};

class RecordingPublisher : public engine::Publisher {
public:
    explicit RecordingPublisher(std::vector<Report>& out) : out_(out) {}
    void LevelStart(const std::string& levelId, bool, const std::string&, const std::string&) override {
        out_.push_back({"start", levelId});
    }
    void LevelFinished(const std::string& levelId, int result, int time, const std::string&, const std::string&,
                       const std::string&) override {
        out_.push_back({"finish", levelId, result, time});
    }

private:
    std::vector<Report>& out_;
};

/// Opens an empty data folder and a recording publisher for the test, and on the way out puts back
/// every static value the level frame keeps for the whole run.
class RunStatics {
public:
    explicit RunStatics(std::vector<Report>& reports) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  ("tetherline_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        engine::PlayerPrefs::Open(dataDir.string());
        engine::Publisher::SetInstance(std::make_unique<RecordingPublisher>(reports));
        engine::RunState::Reset();
    }
    ~RunStatics() {
        engine::Publisher::SetInstance(nullptr);
        engine::PlayerPrefs::Close();
        engine::RunState::Reset();
        game::LevelManager::LaunchLevelOverride = 0;
        game::FlySettings::ResetToDefaults();
        std::filesystem::remove_all(dataDir);
    }

    std::filesystem::path dataDir;
};

/// A world on the test assets with their build list. The world goes before the statics do.
class FrameTest : public ::testing::Test {
protected:
    FrameTest() {
        std::vector<std::string> build;
        engine::LoadError error;
        if (engine::SceneLoader::LoadBuildList(kTestAssets + "/scenes/build.json", build, error))
            world.world().SetBuildList(build);
        else
            ADD_FAILURE() << error.Text();
    }

    /// Frames of 1/60 s until the active scene is `name`, at most `limit`; false when it never is.
    bool StepUntilScene(const std::string& name, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (world.world().activeScene() && world.world().activeScene()->name == name) return true;
            world.Step();
        }
        return world.world().activeScene() && world.world().activeScene()->name == name;
    }

    std::vector<Report> reports;
    RunStatics statics{reports};
    testing_support::TestWorld world{kTestAssets};
};

}  // namespace frame_test
