/*
 * Checks how command-line arguments become a ProgramOptions and how the text of a tap script
 * becomes a list of ScriptedTap. Parse builds the argv that ParseCommandLine reads, so the option
 * tests can pass plain strings. ParseTaps is given a file name and the text itself, so its tests
 * touch no file and the name serves for messages. On failure both parsers return false and leave a
 * message in error.
 */
#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"

using namespace engine;

namespace {

bool Parse(std::vector<std::string> args, ProgramOptions& o, std::string& error) {
    // The program's name takes argv[0], so the options under test begin at argv[1]. The pointers
    // lead into args, a copy that lives until the call returns.
    std::vector<char*> argv{const_cast<char*>("tetherline")};
    for (auto& a : args) argv.push_back(a.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(CommandLine, ReadsEveryOption) {
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--headless", "--fps", "30", "--size", "720x1280", "--seconds", "2.5", "--until-finished",
                       "--level", "3", "--scene", "Showcase", "--report", "r.json", "--no-analytics",
                       "--mute"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_TRUE(o.untilFinished);
    EXPECT_EQ(*o.level, 3);
    EXPECT_EQ(o.scene, "Showcase");
    EXPECT_TRUE(o.noAnalytics);
    EXPECT_TRUE(o.mute);
    ProgramOptions plain;
    EXPECT_FALSE(plain.mute) << "sound is on unless asked";
}

TEST(CommandLine, RejectsBadValues) {
    const std::vector<std::vector<std::string>> bad = {
        {"--fps", "0"}, {"--fps", "x"}, {"--size", "540"}, {"--size", "0x10"}, {"--seconds", "-1"},
        {"--level", "0"}, {"--scene"}, {"--bogus"}};
    for (const auto& args : bad) {
        ProgramOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

TEST(Taps, ReadsPixelAndNamedTapsAndSkipsCommentsInTimeOrder) {
    std::vector<ScriptedTap> taps;
    std::string error;
    // The script gives 1.5 before 0.5, so the named tap must be sorted to taps[0]. The "\r" of a
    // Windows line end must not stay in the name.
    ASSERT_TRUE(ParseTaps("t.txt", "# start\n\n1.5 270 480\n  \n0.5 @ContinueButton\r\n", taps, error)) << error;
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].target, "ContinueButton");
    EXPECT_DOUBLE_EQ(taps[1].time, 1.5);
    EXPECT_FLOAT_EQ(taps[1].x, 270);
    EXPECT_FLOAT_EQ(taps[1].y, 480);
}

TEST(Taps, EveryMalformedLineIsReportedWithItsNumber) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x 1 2", "taps t.txt:1: "},          {"1 2", "taps t.txt:1: "},
        {"# ok\n1 2 3 4", "taps t.txt:2: "}, {"1 @", "taps t.txt:1: "},
        {"\n\n-1 5 5", "taps t.txt:3: "},    {"1 a b", "taps t.txt:1: "},
    };
    for (const auto& [text, prefix] : cases) {
        std::vector<ScriptedTap> taps;
        std::string error;
        EXPECT_FALSE(ParseTaps("t.txt", text, taps, error)) << text;
        // rfind from position 0 matches at the start of the text or not at all.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
    }
}

}  // namespace
