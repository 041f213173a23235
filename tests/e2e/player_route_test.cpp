// The real program, headless, on the player's test route: taps at the right moments win; the first
// tap alone starts the level and the aim times out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PlayerRouteRun : public ::testing::Test {
protected:
    PlayerRouteRun() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tetherline_player_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    ~PlayerRouteRun() override { fs::remove_all(dir_); }

    /// The result the report names after a run with these taps ("T X Y" lines).
    std::string Play(const std::string& taps) {
        std::ofstream(dir_ / "t.txt") << taps;
        std::string command = std::string(TETHERLINE_BINARY) + " --headless --scene " TETHERLINE_SOURCE_DIR
                              "/tests/assets/scenes/PlayerRoute.json --taps " + (dir_ / "t.txt").string() +
                              " --until-finished --seconds 30 --report " + (dir_ / "r.json").string() +
                              " --data-dir " + (dir_ / "data").string() + " --log " + (dir_ / "log.txt").string() +
                              " 2>/dev/null";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::ifstream in(dir_ / "r.json");
        std::stringstream s;
        s << in.rdbuf();
        nlohmann::json report = nlohmann::json::parse(s.str(), nullptr, false);
        return report.is_object() ? report.value("result", "") : "no report";
    }
    int ErrorLines() const {
        std::ifstream in(dir_ / "log.txt");
        int n = 0;
        for (std::string line; std::getline(in, line);) n += line.rfind("ERROR", 0) == 0;
        return n;
    }

    fs::path dir_;
};

TEST_F(PlayerRouteRun, WellTimedTapsWin) {
    // The start, the shot at the lit point over the street, the pull to the high roof.
    EXPECT_EQ(Play("0.5 270 480\n1.9 270 480\n4.0 270 480\n"), "win");
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(PlayerRouteRun, WithoutTheShotTheAimTimesOutAndLoses) { EXPECT_EQ(Play("0.5 270 480\n"), "lose"); }

}  // namespace
