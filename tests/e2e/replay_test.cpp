// The real program records runs and plays them again: headless and in a window under Xvfb with
// real clicks, after a change to the assets, from broken files, and as a folder of frames.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing_support::ChildProcess;
using testing_support::OnPath;
using testing_support::ProgramRun;
using testing_support::ReadText;
using testing_support::Shell;
using testing_support::StartXvfb;
using testing_support::WithoutLeakChecks;

/// What the game ends with, without the keys that say where this run's files went.
Json GameReport(Json report) {
    // The report comes in by value, so the caller's copy keeps its keys. Erasing a key that is
    // absent does nothing, which is why one list serves both a recording run and a replay, each of
    // which has only some of these keys.
    for (const char* key : {"record", "replay", "trace", "frames_dir", "frames_written"}) report.erase(key);
    return report;
}

// A last line without a newline still counts: "a\nb" and "a\nb\n" both give two lines, and an
// empty text gives none. The test of the file cut short relies on this when it counts the frames
// in half a file.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}


// Three runs share one folder: one records a fight, one replays it and must match in report and
// trace, and one replays an edited copy and must differ. The last run shows that the trace
// comparison can fail at all.
TEST(Replay, AHeadlessFightReplaysToTheSameReportAndTraceAndAnotherTapChangesIt) {
    ProgramRun run;
    ASSERT_EQ(run.Run("--headless --assets " TETHERLINE_ASSETS " --level 4 --autoplay --until-finished --seconds 90 "
                      "--record " +
                      run.Path("fight.replay") + " --trace " + run.Path("recorded.trace")),
              0)
        << run.Read("err.txt");
    // Kept as a copy, because run.Report() is asked again after the replay and then has to
    // describe that later run.
    Json recorded = run.Report();
    ASSERT_EQ(recorded["result"], "win");
    EXPECT_EQ(recorded["record"], run.Path("fight.replay"));
    EXPECT_EQ(run.LogLines("record: " + std::to_string(recorded["frames"].get<int>()) + " frames to "), 1);
    std::vector<std::string> trace = Lines(run.Read("recorded.trace"));
    ASSERT_GE(trace.size(), 30u) << "a line per second of game time";

    ASSERT_EQ(run.Run("--headless --replay " + run.Path("fight.replay") + " --trace " + run.Path("replayed.trace")), 0)
        << run.Read("err.txt");
    // The two runs name different files, the first a recording and the second a replay, so only
    // what remains after GameReport can be equal.
    EXPECT_EQ(GameReport(run.Report()), GameReport(recorded));
    EXPECT_EQ(run.Report()["replay"], run.Path("fight.replay"));
    EXPECT_EQ(Lines(run.Read("replayed.trace")), trace);
    EXPECT_EQ(run.LogLines("warning"), 0);
    EXPECT_EQ(run.LogLines("trace: " + std::to_string(trace.size()) + " lines to "), 1);

    // The same frames with the hook's first tap on an enemy moved aside: the trace must notice.
    std::vector<std::string> lines = Lines(run.Read("fight.replay"));
    // The second line containing " d" is cut at the first space from index 2 on, so "f 0.0166
    // d..." becomes "f 0.0166". The frame keeps its delta and loses its press, and the number of
    // lines stays the same, so the count on the end line still fits.
    int taps = 0;
    for (std::string& line : lines)
        if (line.find(" d") != std::string::npos && ++taps == 2) line = line.substr(0, line.find(' ', 2));
    // With fewer than two such lines nothing would have been edited, and the comparison of traces
    // below would fail for the wrong reason.
    ASSERT_GE(taps, 2);
    std::ofstream edited(run.Path("edited.replay"));
    for (const std::string& line : lines) edited << line << "\n";
    // Closing flushes the file, which the child process is about to read.
    edited.close();
    ASSERT_EQ(run.Run("--headless --replay " + run.Path("edited.replay") + " --trace " + run.Path("edited.trace")), 0);
    EXPECT_NE(Lines(run.Read("edited.trace")), trace);
}

// The fight is recorded and replayed on a private copy of the assets, with one scene file edited
// in between. The replay must warn, exit with 0 and still give the same report and trace.
TEST(Replay, AFightRecordedBeforeAChangeToAnotherSceneWarnsOnceAndStillPlays) {
    ProgramRun run;
    fs::path assets = run.Path("assets");
    // A copy is edited, so the assets that the other tests read stay as they are.
    fs::copy(TETHERLINE_ASSETS, assets, fs::copy_options::recursive);
    const std::string common = "--headless --assets " + assets.string();
    ASSERT_EQ(run.Run(common + " --level 4 --autoplay --until-finished --seconds 90 --record " +
                      run.Path("fight.replay") + " --trace " + run.Path("recorded.trace")),
              0);
    Json recorded = run.Report();

    // One line of Level2, which the fight on Level4 never loads: a name.
    std::vector<std::string> scene = Lines(ReadText(assets / "scenes" / "Level2.json"));
    // The pattern is nine characters long, so at + 9 is just behind the value's opening quote and
    // the name only gains a prefix, which leaves the JSON valid. The flag limits the edit to the
    // first match.
    bool changed = false;
    for (std::string& line : scene)
        if (size_t at = line.find("\"name\": \""); !changed && at != std::string::npos) {
            line.insert(at + 9, "Renamed");
            changed = true;
        }
    // Without an edit there would be nothing to warn about, so the test stops here instead of
    // failing on the warning count.
    ASSERT_TRUE(changed);
    std::ofstream out(assets / "scenes" / "Level2.json");
    for (const std::string& line : scene) out << line << "\n";
    out.close();

    ASSERT_EQ(run.Run(common + " --replay " + run.Path("fight.replay") + " --trace " + run.Path("replayed.trace")), 0)
        << run.Read("err.txt");
    // The two counts belong together: one line mentions a warning, and it is the one about the
    // assets.
    EXPECT_EQ(run.LogLines("warning"), 1);
    EXPECT_EQ(run.LogLines("replay " + run.Path("fight.replay") + ": warning: was recorded with other assets"), 1);
    EXPECT_EQ(GameReport(run.Report()), GameReport(recorded));
    EXPECT_EQ(run.Read("replayed.trace"), run.Read("recorded.trace"));
}

// One good recording is the source for the damaged files. Those that contradict the format must
// stop the program with exit code 2, while one that merely ends early is played as far as it goes.
TEST(Replay, BrokenFilesStopAtStartAndAFileCutShortPlaysWhatItHolds) {
    ProgramRun run;
    ASSERT_EQ(
        run.Run("--headless --assets " TETHERLINE_ASSETS " --level 1 --seconds 2 --record " + run.Path("whole.replay")),
        0);
    std::string whole = run.Read("whole.replay");
    std::vector<std::string> lines = Lines(whole);
    // Two seconds give 120 frames, 60 per second. The wrong count below (119) is chosen against
    // this number.
    ASSERT_EQ(lines.back(), "end 120");

    const struct {
        const char* name;
        std::string text;
        const char* says;
    } broken[] = {
        {"empty", "", "is empty"},
        {"corrupt", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), "is not a replay"},
        {"a bad frame",
         whole.substr(0, whole.find("\nf ") + 1) + "f 0.0166 d12\n" + whole.substr(whole.find("\nf ") + 1),
         "line 7: \"d12\" has no pixel position"},
        {"a wrong count", whole.substr(0, whole.rfind("end")) + "end 119\n", "the end line counts 119 frames"},
    };
    for (const auto& c : broken) {
        // The temporary stream is destroyed at the end of the statement, so the file is complete
        // before the program starts. Each case overwrites the one before.
        std::ofstream(run.Path("broken.replay"), std::ios::binary) << c.text;
        EXPECT_EQ(run.Run("--headless --replay " + run.Path("broken.replay")), 2) << c.name;
        const std::string err = run.Read("err.txt");
        // Searching backwards from position 0 can only match at the very start, so this checks the
        // prefix of the message.
        EXPECT_EQ(err.rfind("tetherline: replay " + run.Path("broken.replay") + ": ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(run.Report().is_null()) << c.name << ": nothing was played";
    }
    EXPECT_EQ(run.Run("--headless --replay " + run.DataDir()), 2) << "a folder";
    EXPECT_NE(run.Read("err.txt").find("is a folder, not a file"), std::string::npos) << run.Read("err.txt");

    // Killed while writing: half the file, the last line cut inside.
    std::string half = whole.substr(0, whole.size() / 2);
    // The count below takes off one partial line, which is only right if the cut falls inside a
    // line.
    ASSERT_NE(half.back(), '\n');
    std::ofstream(run.Path("cut.replay"), std::ios::binary) << half;
    // Six header lines and the cut last line are not frames: 67 lines would mean 60 frames.
    int holds = static_cast<int>(Lines(half).size()) - 6 - 1;
    ASSERT_EQ(run.Run("--headless --replay " + run.Path("cut.replay")), 0) << run.Read("err.txt");
    EXPECT_EQ(run.LogLines("cut short after " + std::to_string(holds) + " frames"), 1);
    EXPECT_EQ(run.Report()["frames"], holds);
}

// 20 frames per second for 0.5 seconds make 10 frames, and so 10 files.
TEST(Replay, FramesAreWrittenAsNumberedPngsOfTheScreenSize) {
    ProgramRun run;
    ASSERT_EQ(run.Run("--headless --assets " TETHERLINE_ASSETS " --level 1 --fps 20 --seconds 0.5 --size 108x192 "
                      "--frames " +
                      run.Path("frames")),
              0)
        << run.Read("err.txt");
    EXPECT_EQ(run.Report()["frames_written"], 10);
    EXPECT_EQ(run.LogLines("frames: 10 PNGs in " + run.Path("frames")), 1);
    // Counting the folder's entries shows that nothing besides the ten files was written; the loop
    // below then finds them by name, numbered from 1.
    int count = 0;
    for (const auto& entry : fs::directory_iterator(run.Path("frames"))) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 10);
    for (int i = 1; i <= 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", i);
        std::string png = ReadText(fs::path(run.Path("frames")) / name);
        // The height read below takes up bytes 20 to 23, so a shorter file would be read past its
        // end.
        ASSERT_GE(png.size(), 24u) << name;
        ASSERT_EQ(png.substr(1, 3), "PNG") << name;
        // A PNG stores its width at byte 16 and its height at byte 20, highest byte first. Each
        // char goes through uint8_t first, because a negative char would otherwise fill the upper
        // bits of the sum.
        auto be32 = [&](size_t at) {
            return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                   (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), 108u) << name;
        EXPECT_EQ(be32(20), 192u) << name;
    }
    EXPECT_NE(ReadText(fs::path(run.Path("frames")) / "000001.png"),
              ReadText(fs::path(run.Path("frames")) / "000010.png"))
        << "every frame is drawn anew";
}

// A person's clicks in a real window, on the real clock, replayed headless: every frame's delta
// and every press and release come back, so the level ends the same, second by second.
TEST(Replay, AWindowRunWithRealClicksReplaysHeadlessToTheSameReportAndTrace) {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh)";
    ProgramRun run;
    // The game is started as a child here, not through run.Run, because the test has to click
    // while it is running. That is why the report and log paths are given by hand.
    ChildProcess server, game;
    std::string display = StartXvfb(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not come up";
    ASSERT_TRUE(
        game.Start({TETHERLINE_BINARY, "--assets", TETHERLINE_ASSETS, "--data-dir", run.DataDir(), "--level", "1",
                    "--until-finished", "--seconds", "120", "--mute", "--record", run.Path("window.replay"), "--trace",
                    run.Path("window.trace"), "--report", run.Path("window.json"), "--log", run.Path("window.log")},
                   {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", WithoutLeakChecks()}));
    std::string xdotool = "DISPLAY=" + display + " timeout 20 xdotool ";
    // The search waits for the window to appear, with the timeout of 20 seconds as its limit. Only
    // the first id found is used.
    std::istringstream ids(Shell(xdotool + "search --sync --name Tetherline 2>/dev/null"));
    std::string window;
    ASSERT_TRUE(std::getline(ids, window) && !window.empty()) << "no window titled Tetherline";
    // Taps land only while the player aims or the tutorial waits: a steady rhythm plays Level1.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    // The loop ends when the game does or after 100 seconds, which is before the 120 seconds the
    // game allows itself.
    while (game.Running() && std::chrono::steady_clock::now() < until) {
        Shell(xdotool + "mousemove --window " + window + " 270 530 click 1 2>/dev/null");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ASSERT_EQ(game.Wait(5), 0) << ReadText(run.Path("window.log"));
    server.Stop();
    Json recorded = Json::parse(ReadText(run.Path("window.json")));
    ASSERT_EQ(recorded["result"], "win") << ReadText(run.Path("window.log"));
    std::string trace = ReadText(run.Path("window.trace"));
    ASSERT_FALSE(trace.empty());

    // The display is already stopped: the replay is headless and takes its input from the file.
    ASSERT_EQ(run.Run("--headless --replay " + run.Path("window.replay") + " --trace " + run.Path("replayed.trace")), 0)
        << run.Read("err.txt");
    EXPECT_EQ(GameReport(run.Report()), GameReport(recorded));
    EXPECT_EQ(run.Read("replayed.trace"), trace);
    EXPECT_EQ(run.LogLines("warning"), 0);
}

}  // namespace
