// The level flow end to end: the real program, headless, on the test assets (a start scene and
// route levels whose body follows the route by itself), read through its report, analytics log,
// stored progress and log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kTestAssets = TETHERLINE_SOURCE_DIR "/tests/assets";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<Json> ReadLines(const fs::path& file) {
    std::vector<Json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(Json::parse(line));
    return lines;
}

class RouteFlow : public ::testing::Test {
protected:
    RouteFlow() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tetherline_e2e_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    ~RouteFlow() override { fs::remove_all(dir_); }

    /// Runs the program with these taps ("T X Y" lines) and extra flags; returns its exit code.
    int Run(const std::string& taps, const std::string& flags) {
        std::ofstream(dir_ / "taps.txt") << taps;
        std::string command = std::string(TETHERLINE_BINARY) + " --headless --assets " + kTestAssets + " --taps " +
                              (dir_ / "taps.txt").string() + " --report " + (dir_ / "report.json").string() +
                              " --data-dir " + (dir_ / "data").string() + " --log " + (dir_ / "log.txt").string() +
                              " " + flags + " 2>/dev/null";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Json Report() const { return Json::parse(ReadText(dir_ / "report.json")); }
    std::vector<Json> Analytics() const { return ReadLines(dir_ / "data" / "analytics.jsonl"); }
    Json Prefs() const {
        fs::path file = dir_ / "data" / "prefs.json";
        return fs::exists(file) ? Json::parse(ReadText(file)) : Json::object();
    }
    int LogLines(const std::string& fragment) const {
        std::istringstream log(ReadText(dir_ / "log.txt"));
        int n = 0;
        for (std::string line; std::getline(log, line);) n += line.find(fragment) != std::string::npos;
        return n;
    }

    fs::path dir_;
};

TEST_F(RouteFlow, NothingIsReportedBeforeTheFirstTap) {
    ASSERT_EQ(Run("1.0 270 480\n", "--seconds 0.9"), 0);
    EXPECT_TRUE(Analytics().empty());
    EXPECT_EQ(Report()["result"], "none");
    EXPECT_EQ(Report()["scene"], "RouteShoot");
}

TEST_F(RouteFlow, TheFirstTapStartsLevelOneWhoseRouteWins) {
    ASSERT_EQ(Run("1.0 270 480\n1.2 270 480\n", "--until-finished --seconds 30"), 0);
    std::vector<Json> lines = Analytics();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[0]["level_id"], "level_1");
    EXPECT_EQ(lines[1]["event"], "level_finished");
    EXPECT_EQ(lines[1]["result"], 0);
    Json report = Report();
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["level_id"], "level_1");
    EXPECT_LT(report["real_time"].get<double>(), 29.0);  // --until-finished ended the run
    EXPECT_EQ(LogLines("Level start: 1"), 1);
}

TEST_F(RouteFlow, ATestLaunchReportsItsLevelAndStoresNothing) {
    ASSERT_EQ(Run("1.0 270 480\n", "--level 3 --until-finished --seconds 30"), 0);
    Json report = Report();
    EXPECT_EQ(report["level_id"], "level_3");
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["scene"], "RouteAttract");
    ASSERT_FALSE(Analytics().empty());
    EXPECT_EQ(Analytics()[0]["level_id"], "level_3");
    EXPECT_FALSE(Prefs().contains("CurrentLevel"));
}

TEST_F(RouteFlow, ALostRouteReportsLose) {
    ASSERT_EQ(Run("1.0 270 480\n", "--level 4 --until-finished --seconds 30"), 0);
    EXPECT_EQ(Report()["result"], "lose");
    ASSERT_EQ(Analytics().size(), 2u);
    EXPECT_EQ(Analytics()[1]["result"], 1);
}

TEST_F(RouteFlow, ALevelSceneAloneSendsNoReportAndItsNextLevelReloadsIt) {
    ASSERT_EQ(Run("0.5 270 480\n", "--scene RouteWalk --seconds 6"), 0);
    EXPECT_TRUE(Analytics().empty());
    Json report = Report();
    EXPECT_EQ(report["scene"], "RouteWalk");
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["level_id"], "level_0");
    EXPECT_EQ(LogLines("Route runner ready in RouteWalk"), 2);
}

}  // namespace
