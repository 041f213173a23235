// The words of every command-line error, as the README documents them, whatever parser finds
// the options.
#include <gtest/gtest.h>

#include "engine/app/CommandLine.h"

using namespace engine;

namespace {

// Puts the program name in front, as main would receive it, and returns the parser's message.
// Taking args by value gives writable strings for argv, which must not be resized once their
// pointers are stored. "(accepted)" makes a mistake that slipped through show up as a plain
// mismatch.
std::string ErrorOf(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("tetherline")};
    for (auto& a : args) argv.push_back(a.data());
    ProgramOptions o;
    std::string error;
    if (ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error)) return "(accepted)";
    return error;
}

TEST(CommandLineMessages, EveryMistakeIsNamedInOurOwnWords) {
    // In the case with two --fps values, 30 is in range and 2000 is above 1000, so the message has
    // to name the second one.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fps"}, "--fps needs a value"},
        {{"--headless", "--report"}, "--report needs a value"},
        {{"--fps", "0x10"}, "--fps needs a whole number from 1 to 1000, not \"0x10\""},
        {{"--fps", "30", "--fps", "2000"}, "--fps needs a whole number from 1 to 1000, not \"2000\""},
        {{"--seconds", "inf"}, "--seconds needs a number of seconds, not \"inf\""},
        {{"--size", "540"}, "--size needs WxH in pixels (16 to 16384), not \"540\""},
        {{"--level", "-3"}, "--level needs a level number from 1, not \"-3\""},
        {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
        {{"--headless", "stray"}, "unknown option \"stray\" (see --help)"},
        {{"--replay", "r.txt", "--autoplay"},
         "--autoplay cannot go with --replay, which plays the level, scene, size and input of its file"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.args), c.error) << c.args[0];
}

TEST(CommandLineMessages, TheLastOfARepeatedOptionCountsAndHelpIsOurs) {
    std::vector<std::string> args{"tetherline", "--fps", "20", "--fps", "30", "--scene", "A", "--scene", "B", "-h"};
    // Built by hand rather than through ErrorOf, which drops the parsed options that this test
    // needs to inspect. Here args already starts with the program name.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.scene, "B");
    EXPECT_TRUE(o.help);
    // rfind with position 0 can only match at the very start, so this checks that the help begins
    // with the usage line.
    EXPECT_EQ(HelpText().rfind("usage: tetherline [options]\n", 0), 0u);
    for (const char* flag : {"--record FILE", "--replay FILE", "--trace FILE", "--frames DIR", "--check-scenes"})
        EXPECT_NE(HelpText().find(flag), std::string::npos) << flag;
}

}  // namespace
