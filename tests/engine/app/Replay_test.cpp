/*
 * Checks the replay format from writing to reading, and the rules for playing one back.
 * ReplayWriter puts a header and one line a frame into a file, and ParseReplay turns that text
 * into a Replay again. A file that was cut short still gives its whole frames and is marked
 * truncated, while a malformed one is refused with a message that names the file. ReplayMismatch
 * and AssetsFingerprint tell whether a replay belongs to this program and these assets. The last
 * test covers which options may stand beside --replay.
 */
#include "engine/app/Replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/CommandLine.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

const char* kHeader =
    "tetherline replay 1\n"
    "version 1.0.0+abc\n"
    "assets fnv1a64:0000000000000001\n"
    "level 4\n"
    "scene -\n"
    "size 540x960\n";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Replay, WhatIsWrittenReadsBackExactly) {
    // The process id keeps test runs that go on at the same time from sharing a file.
    fs::path file = fs::temp_directory_path() / ("tetherline_replay_" + std::to_string(::getpid()) + ".txt");
    ReplayHeader header{"1.0.0+abc", "fnv1a64:0123456789abcdef", 7, "Showcase", 540, 960};
    ReplayWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(file.string(), header, error)) << error;
    // Real window deltas are never round numbers; a replay must give the world the same bits.
    const double odd = 0.016734123456789012;
    writer.Frame(odd, 540, 960, {});
    writer.Frame(1.0 / 3.0, 540, 960,
                 {{PointerPhase::Down, {270.25f, 480.125f}},
                  {PointerPhase::Move, {271.0f, 470.0f}},
                  {PointerPhase::Up, {0.1f, 959.9f}}});
    writer.Frame(0.0, 720, 1280, {});  // the window was resized
    writer.Frame(0.02, 720, 1280, {});
    // Close has to come before the file is read. The replay must come back as not truncated, so
    // the end line has to be in the file by then.
    ASSERT_TRUE(writer.Close());

    Replay replay;
    ASSERT_TRUE(ParseReplay(file.string(), ReadText(file), replay, error)) << error;
    fs::remove(file);
    EXPECT_FALSE(replay.truncated);
    EXPECT_EQ(replay.header.version, "1.0.0+abc");
    EXPECT_EQ(replay.header.assets, "fnv1a64:0123456789abcdef");
    EXPECT_EQ(replay.header.level, 7);
    EXPECT_EQ(replay.header.scene, "Showcase");
    ASSERT_EQ(replay.frames.size(), 4u);
    // Compared for equality on purpose: the text must carry enough digits to give back the same
    // double, also for 1/3, which has no finite decimal form.
    EXPECT_EQ(replay.frames[0].delta, odd);
    EXPECT_EQ(replay.frames[1].delta, 1.0 / 3.0);
    ASSERT_EQ(replay.frames[1].events.size(), 3u);
    EXPECT_EQ(replay.frames[1].events[1].phase, PointerPhase::Move);
    EXPECT_EQ(replay.frames[1].events[0].position.x, 270.25f);
    EXPECT_EQ(replay.frames[1].events[2].position.x, 0.1f);
    EXPECT_EQ(replay.frames[1].events[2].position.y, 959.9f);
    // A width of 0 means that the frame brings no new size. Frames 0 and 1 keep the header's
    // 540x960, frame 2 switches to 720x1280, and frame 3, written with that same size, is 0 again.
    EXPECT_EQ(replay.frames[0].width, 0) << "the header's size needs no repeat";
    EXPECT_EQ(replay.frames[2].width, 720);
    EXPECT_EQ(replay.frames[2].height, 1280);
    EXPECT_EQ(replay.frames[3].width, 0);
}

TEST(Replay, AFileCutShortPlaysItsWholeFrames) {
    const std::string frames = "f 0.5\nf 0.25 d1,2 u1,2\n";
    // No text here has a finished end line. A last line without its newline is dropped even when
    // it would parse: "f 0.01" may be the start of "f 0.0166", and "end 1" the start of "end 12".
    // That is why "end 1" after two frames counts as a cut and not as a wrong count.
    const struct {
        const char* name;
        std::string text;
        size_t frames;
    } cases[] = {
        {"no end line", kHeader + frames, 2},
        {"cut inside a frame line", kHeader + frames + "f 0.0166 d27", 2},
        {"cut inside the end line", kHeader + frames + "end", 2},
        {"cut inside a delta, which still reads as one", kHeader + frames + "f 0.01", 2},
        {"cut inside the end line's count", kHeader + frames + "end 1", 2},
        {"cut after the header", kHeader, 0},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::string error;
        ASSERT_TRUE(ParseReplay("r.txt", c.text, replay, error)) << c.name << ": " << error;
        EXPECT_TRUE(replay.truncated) << c.name;
        EXPECT_EQ(replay.frames.size(), c.frames) << c.name;
    }
    Replay whole;
    std::string error;
    // The same two frames with a finished end line and the right count are a whole replay, so it
    // is the missing end that marks the others as truncated.
    ASSERT_TRUE(ParseReplay("r.txt", kHeader + frames + "end 2\n", whole, error)) << error;
    EXPECT_FALSE(whole.truncated);
}

TEST(Replay, AMalformedFileSaysWhereAndWhat) {
    const std::string h = kHeader;
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "replay r.txt: is empty"},
        {"{\"frames\": []}\n", "replay r.txt: is not a replay"},
        {"tetherline replay 1\nversion 1\n", "ends inside its header"},
        {"tetherline replay 1\nversion 1\nassets x\nlevel four\nscene -\nsize 540x960\n", "line 4: \"four\""},
        {"tetherline replay 1\nversion 1\nassets x\nlevel -\nscene -\nsize 540\n", "line 6: expected \"size WxH\""},
        {h + "f nan\nend 1\n", "line 7: the frame's delta"},
        {h + "f -0.1\nend 1\n", "line 7: the frame's delta"},
        {h + "f 0.1 q1,2\nend 1\n", "line 7: \"q1,2\" is not a pointer event"},
        {h + "f 0.1 d1\nend 1\n", "line 7: \"d1\" has no pixel position"},
        {h + "f 0.1 d1e9,2\nend 1\n", "has no pixel position"},
        {h + "f 0.1 s0x0\nend 1\n", "is not a screen size"},
        {h + "f 0.1\ngarbage\nf 0.1\nend 2\n", "line 8: expected a frame line"},
        {h + "f 0.1\nend 5\n", "the end line counts 5 frames, the file holds 1"},
        {h + "f 0.1\nend 1\nf 0.1\n", "line 9: something follows the end line"},
    };
    for (const auto& c : cases) {
        Replay replay;
        std::string error;
        EXPECT_FALSE(ParseReplay("r.txt", c.text, replay, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Whatever the fault, the message begins with the file's name.
        EXPECT_EQ(error.rfind("replay r.txt: ", 0), 0u) << error;
    }
}

TEST(Replay, MismatchNamesTheVersionAndTheAssets) {
    ReplayHeader h{"1.0.0+abc", "fnv1a64:1", std::nullopt, "", 540, 960};
    // An empty text means that the replay fits this program and these assets.
    EXPECT_EQ(ReplayMismatch(h, "1.0.0+abc", "fnv1a64:1"), "");
    EXPECT_NE(ReplayMismatch(h, "1.0.0+def", "fnv1a64:1").find("version 1.0.0+abc, this is 1.0.0+def"),
              std::string::npos);
    // Both differences must be in the one text; stopping at the first would hide the other.
    std::string both = ReplayMismatch(h, "1.0.0+def", "fnv1a64:2");
    EXPECT_NE(both.find("version"), std::string::npos);
    EXPECT_NE(both.find("other assets"), std::string::npos);
}

TEST(Replay, TheAssetsFingerprintFollowsOneByteOfOneFile) {
    fs::path dir = fs::temp_directory_path() / ("tetherline_fingerprint_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes" / "A.json") << "{\"x\": 1}";
    std::ofstream(dir / "B.json") << "{}";
    std::string first = AssetsFingerprint(dir.string());
    // The fingerprint must depend on the files alone, so a second pass over an untouched folder
    // gives the same value.
    EXPECT_EQ(AssetsFingerprint(dir.string()), first);
    // The new text is as long as the old one and differs in one digit, so a fingerprint made from
    // names and sizes would miss it.
    std::ofstream(dir / "scenes" / "A.json") << "{\"x\": 2}";
    std::string changed = AssetsFingerprint(dir.string());
    EXPECT_NE(changed, first);
    // The contents stay the same and just the name changes, so the names must go into the
    // fingerprint too. The check compares with changed, as a difference from first could come from
    // the edit above.
    fs::rename(dir / "B.json", dir / "C.json");
    EXPECT_NE(AssetsFingerprint(dir.string()), changed) << "a renamed file is another asset";
    fs::remove_all(dir);
}

TEST(Replay, TheCommandLineRefusesWhatAReplayDecidesItself) {
    for (const char* flag : {"--taps", "--autoplay", "--level", "--scene", "--size"}) {
        std::vector<std::string> args{"tetherline", "--replay", "r.txt", flag};
        // Options that take a value get a valid one. Without it the refusal could be about the
        // missing value and not about --replay.
        if (std::string(flag) == "--taps" || std::string(flag) == "--scene") args.push_back("x");
        if (std::string(flag) == "--level") args.push_back("2");
        if (std::string(flag) == "--size") args.push_back("540x960");
        std::vector<char*> argv;
        // The pointers are taken once args is complete, since a later push_back could move the
        // strings and leave them dangling.
        for (auto& a : args) argv.push_back(a.data());
        ProgramOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error)) << flag;
        // The message must begin with the option that clashes, although --replay stands before it
        // in the arguments.
        EXPECT_EQ(error.rfind(std::string(flag) + " cannot go with --replay", 0), 0u) << error;
    }
    // Recording, tracing, saving frames and running headless do not clash with what the replay
    // decides, so all of them are accepted beside it.
    std::vector<std::string> args{"tetherline", "--replay", "r.txt",    "--record", "again.txt",
                                  "--trace",    "t.txt",    "--frames", "shots",    "--headless"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ProgramOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
    EXPECT_EQ(o.replayFile, "r.txt");
    EXPECT_EQ(o.recordFile, "again.txt");
    EXPECT_EQ(o.traceFile, "t.txt");
    EXPECT_EQ(o.framesDir, "shots");
}

}  // namespace
