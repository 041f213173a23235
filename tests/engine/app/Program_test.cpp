// The program's command-line contract, run for real: a small scene headless, its report and log,
// and the exit codes for a bad command line and bad input files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ProgramRun.h"

namespace {

class Program : public ::testing::Test {
protected:
    // Gives the program's exit code. Read and Path then reach the files of the same run_, and
    // gtest builds a new fixture, and so a new run_, for each test.
    int Run(const std::string& args) { return run_.Run(args); }
    std::string Read(const std::string& name) const { return run_.Read(name); }
    std::string Path(const std::string& name) const { return run_.Path(name); }

    // The compiler joins the two literals, so TETHERLINE_SOURCE_DIR has to be a string literal and
    // not a variable.
    const std::string tiny_ = TETHERLINE_SOURCE_DIR "/tests/engine/core/data/Tiny.json";
    testing_support::ProgramRun run_;
};

TEST_F(Program, ASmallSceneRunsHeadlessAndWritesItsReportAndLog) {
    ASSERT_EQ(Run("--headless --scene " + tiny_ + " --seconds 2"), 0) << Read("err.txt");
    auto report = run_.Report();
    EXPECT_EQ(report["scene"], "Tiny");
    // With no --fps given, 2 seconds make 120 frames, which is 60 frames a second. The two times
    // are sums of frame steps, hence a tolerance instead of equality.
    EXPECT_EQ(report["frames"], 120);
    EXPECT_NEAR(report["real_time"].get<double>(), 2.0, 1e-6);
    EXPECT_NEAR(report["game_time"].get<double>(), 2.0, 1e-6);
    // A scene started by path has no level behind it, so the result stays "none" and the level id
    // empty.
    EXPECT_EQ(report["result"], "none");
    EXPECT_EQ(report["level_id"], "");
    EXPECT_TRUE(std::filesystem::exists(Path("log.txt")));
}

TEST_F(Program, ExitCodesForABadCommandLineAndBadInputFiles) {
    EXPECT_EQ(Run("--bogus"), 2);
    EXPECT_NE(Read("err.txt").find("unknown option"), std::string::npos);

    std::ofstream(Path("taps.txt")) << "0.5 10 10\n# fine\n1.0 nowhere\n";
    EXPECT_EQ(Run("--headless --scene " + tiny_ + " --seconds 1 --taps " + Path("taps.txt")), 2);
    EXPECT_NE(Read("err.txt").find("taps " + Path("taps.txt") + ":3: "), std::string::npos) << Read("err.txt");

    // The name is a number where a string belongs, but the JSON itself is well formed. The refusal
    // thus comes from reading the scene and not from the JSON syntax.
    std::ofstream(Path("broken.json")) << "{\"objects\": [ {\"name\": 1} ]}";
    EXPECT_EQ(Run("--headless --scene " + Path("broken.json") + " --seconds 1"), 2);
    EXPECT_NE(Read("err.txt").find("broken.json"), std::string::npos) << Read("err.txt");
}

TEST_F(Program, HelpListsEveryOption) {
    ASSERT_EQ(Run("--help"), 0);
    std::string help = Read("out.txt");
    for (const char* option : {"--headless", "--fps", "--size", "--data-dir", "--assets", "--scene", "--taps",
                               "--seconds", "--until-finished", "--report", "--log", "--screenshot", "--level",
                               "--no-analytics", "--check-scenes", "--autoplay", "--mute", "--profile"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST_F(Program, ProfileLogsAndReportsEachPhaseAndTheWholeFrame) {
    ASSERT_EQ(Run("--headless --scene " + tiny_ + " --seconds 1 --profile"), 0) << Read("err.txt");
    auto profile = run_.Report()["profile"];
    // One second at 60 frames a second.
    EXPECT_EQ(profile["frames"], 60);
    const std::string log = Read("log.txt");
    EXPECT_NE(log.find("profile of 60 frames"), std::string::npos) << log;
    const char* rows[] = {"physics",   "scripts",         "routines", "animation",
                          "interface", "building the frame", "drawing",  "frame"};
    for (const char* name : rows) {
        ASSERT_TRUE(profile.contains(name)) << name;
        const auto& row = profile[name];
        // Read out as doubles so that the order median, p95, p99, max can be compared. Phases may
        // tie or take no measurable time, which is why the checks below allow equality. The row
        // "frame" is also compared with itself.
        double median = row["median_us"], p95 = row["p95_us"], p99 = row["p99_us"], max = row["max_us"];
        EXPECT_LE(0, median) << name;
        EXPECT_LE(median, p95) << name;
        EXPECT_LE(p95, p99) << name;
        EXPECT_LE(p99, max) << name;
        // Every phase is a part of each frame, so no phase's figures can pass the frame's.
        EXPECT_LE(median, profile["frame"]["median_us"].get<double>()) << name;
        EXPECT_LE(max, profile["frame"]["max_us"].get<double>()) << name;
        EXPECT_NE(log.find(std::string(name) + " "), std::string::npos) << name;
    }
    EXPECT_GT(profile["frame"]["max_us"].get<double>(), 0);
    // Without the option there is neither table nor profile.
    ASSERT_EQ(Run("--headless --scene " + tiny_ + " --seconds 1"), 0);
    // Both runs share run_, so log.txt must now hold the second run's text alone. If the log were
    // appended to, the first run's table would still be found here.
    EXPECT_FALSE(run_.Report().contains("profile"));
    EXPECT_EQ(Read("log.txt").find("profile of"), std::string::npos);
}

TEST_F(Program, EverySceneAndPrefabOfTheGameChecksClean) {
    // The exit code carries the verdict. Both output streams are added to the failure so that
    // whatever the check printed can be read in the test log.
    EXPECT_EQ(Run("--check-scenes"), 0) << Read("out.txt") << Read("err.txt");
}

}  // namespace
