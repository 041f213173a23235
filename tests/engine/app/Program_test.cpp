// The program's command-line contract, run for real: a small scene headless, its report and log,
// and the exit codes for a bad command line and bad input files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Program : public ::testing::Test {
protected:
    Program() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tetherline_program_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Program() override { fs::remove_all(dir_); }

    /// Runs the program with these arguments; returns its exit code, keeps its stderr.
    int Run(const std::string& args) {
        std::string command = std::string(TETHERLINE_BINARY) + " --data-dir " + (dir_ / "data").string() + " " + args +
                              " >" + (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_ / name);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    const std::string tiny_ = TETHERLINE_SOURCE_DIR "/tests/engine/core/data/Tiny.json";
    fs::path dir_;
};

TEST_F(Program, ASmallSceneRunsHeadlessAndWritesItsReportAndLog) {
    ASSERT_EQ(Run("--headless --scene " + tiny_ + " --seconds 2 --report " + Path("r.json") + " --log " + Path("l.txt")), 0)
        << Read("err.txt");
    auto report = nlohmann::json::parse(Read("r.json"));
    EXPECT_EQ(report["scene"], "Tiny");
    EXPECT_EQ(report["frames"], 120);
    EXPECT_NEAR(report["real_time"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(report["game_time"].get<double>(), 2.0, 1e-6);
    EXPECT_EQ(report["result"], "none");
    EXPECT_EQ(report["level_id"], "");
    EXPECT_TRUE(fs::exists(Path("l.txt")));
}

TEST_F(Program, ExitCodesForABadCommandLineAndBadInputFiles) {
    EXPECT_EQ(Run("--bogus"), 2);
    EXPECT_NE(Read("err.txt").find("unknown option"), std::string::npos);

    std::ofstream(Path("taps.txt")) << "0.5 10 10\n# fine\n1.0 nowhere\n";
    EXPECT_EQ(Run("--headless --scene " + tiny_ + " --seconds 1 --taps " + Path("taps.txt")), 2);
    EXPECT_NE(Read("err.txt").find("taps " + Path("taps.txt") + ":3: "), std::string::npos) << Read("err.txt");

    std::ofstream(Path("broken.json")) << "{\"objects\": [ {\"name\": 1} ]}";
    EXPECT_EQ(Run("--headless --scene " + Path("broken.json") + " --seconds 1"), 2);
    EXPECT_NE(Read("err.txt").find("broken.json"), std::string::npos) << Read("err.txt");
}

TEST_F(Program, HelpListsEveryOption) {
    ASSERT_EQ(Run("--help"), 0);
    std::string help = Read("out.txt");
    for (const char* option : {"--headless", "--fps", "--size", "--data-dir", "--assets", "--scene", "--taps",
                               "--seconds", "--until-finished", "--report", "--log", "--screenshot", "--level",
                               "--no-analytics", "--check-scenes", "--autoplay"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST_F(Program, EverySceneAndPrefabOfTheGameChecksClean) {
    EXPECT_EQ(Run("--check-scenes"), 0) << Read("out.txt") << Read("err.txt");
}

}  // namespace
