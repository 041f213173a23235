// The real program in a real window: an X server of its own (Xvfb), the game started at the
// stored level, and mouse clicks sent to the window by xdotool that play Level1 to its win and
// press "CONTINUE". Skipped where Xvfb or xdotool is not installed. The level plays in real time,
// so the test lasts as long as a quick player takes over Level1 (about half a minute).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using testing_support::ChildProcess;
using testing_support::OnPath;
using testing_support::ReadText;
using testing_support::Shell;
using testing_support::StartXvfb;
using testing_support::WithoutLeakChecks;

/// Polls `done` every 50 ms until it holds or `seconds` of wall time pass; `between` runs after
/// each failed poll at most every `every` seconds (the clicks a player keeps making).
bool WaitFor(double seconds, const std::function<bool()>& done, double every = 0,
             const std::function<void()>& between = {}) {
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto nextAction = Clock::now();
    while (Clock::now() < until) {
        if (done()) return true;
        if (between && Clock::now() >= nextAction) {
            between();
            nextAction =
                Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(every));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh)";
        dir_ = fs::temp_directory_path() / ("tetherline_window_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        ASSERT_TRUE(StartServer()) << "Xvfb did not come up";
    }
    void TearDown() override {
        game_.Stop();
        server_.Stop();
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    bool StartServer() {
        display_ = StartXvfb(server_);
        return !display_.empty();
    }

    /// Runs xdotool on our display; its standard output.
    std::string Xdotool(const std::string& args) {
        return Shell("DISPLAY=" + display_ + " timeout 20 xdotool " + args + " 2>/dev/null");
    }
    /// A left click at a point of the window, in window pixels from its top left.
    void Click(int x, int y) {
        Xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    /// WaitFor, given up at once when the program has ended.
    bool WhilePlaying(double seconds, const std::function<bool()>& done, double every = 0,
                      const std::function<void()>& between = {}) {
        return WaitFor(
                   seconds, [&] { return done() || !game_.Running(); }, every, between) &&
               done();
    }
    bool LogHas(const std::string& fragment) const {
        return ReadText(dir_ / "log.txt").find(fragment) != std::string::npos;
    }
    Json Prefs() const {
        std::string text = ReadText(dir_ / "data" / "prefs.json");
        Json j = Json::parse(text, nullptr, false);
        return j.is_object() ? j : Json::object();
    }

    fs::path dir_;
    std::string display_;
    std::string window_;
    ChildProcess server_;
    ChildProcess game_;
};

TEST_F(Window, ClicksPlayTheStoredLevelToItsWinAndContinueToTheNext) {
    std::ofstream(dir_ / "data" / "prefs.json") << "{\"CurrentLevel\": 1}\n";
    // --seconds only bounds a run that goes wrong; the test ends the program itself.
    ASSERT_TRUE(game_.Start(
        {TETHERLINE_BINARY, "--assets", TETHERLINE_ASSETS, "--data-dir", (dir_ / "data").string(), "--log",
         (dir_ / "log.txt").string(), "--report", (dir_ / "report.json").string(), "--seconds", "120"},
        {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", WithoutLeakChecks()}, -1, -1, (dir_ / "stderr.txt").string()));
    std::istringstream ids(Xdotool("search --sync --name Tetherline"));
    ASSERT_TRUE(std::getline(ids, window_) && !window_.empty()) << "no window titled Tetherline";

    // The start panel takes the first tap; a person taps a little below the middle.
    const int midX = 270, midY = 530;
    ASSERT_TRUE(WhilePlaying(
        20, [&] { return LogHas("Level start: 1"); }, 0.5, [&] { Click(midX, midY); }))
        << ReadText(dir_ / "log.txt");

    // Taps land only while the player aims (or the tutorial waits), so a steady rhythm plays the
    // whole route however slowly the machine draws.
    ASSERT_TRUE(WhilePlaying(
        90, [&] { return LogHas("Level end: 1 Result:"); }, 0.3, [&] { Click(midX, midY); }))
        << ReadText(dir_ / "log.txt");
    ASSERT_TRUE(LogHas("Level end: 1 Result: win")) << ReadText(dir_ / "log.txt");

    // "CONTINUE" sits at the result panel's anchor, 40 % up the 540 x 960 screen.
    ASSERT_TRUE(WhilePlaying(
        20, [&] { return Prefs().value("CurrentLevel", 0) == 2; }, 0.7, [&] { Click(270, 576); }));
    // The next level's start panel answers a tap: Level2 is loaded and playing.
    ASSERT_TRUE(WhilePlaying(
        20, [&] { return LogHas("Level start: 2"); }, 0.5, [&] { Click(midX, midY); }))
        << ReadText(dir_ / "log.txt");
    EXPECT_EQ(game_.Stop(), 0) << ReadText(dir_ / "stderr.txt");

    Json report = Json::parse(ReadText(dir_ / "report.json"));
    EXPECT_EQ(report["scene"], "Level2");
    // The result and its level id go together: level 1's win, though level 2 is being played.
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["level_id"], "level_1");
    std::vector<std::string> events;
    std::ifstream in(dir_ / "data" / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        events.push_back(j.value("event", "") + " " + j.value("level_id", "") +
                         (j.contains("result") ? " " + j["result"].dump() : ""));
    }
    EXPECT_EQ(events,
              (std::vector<std::string>{"level_start level_1", "level_finished level_1 0", "level_start level_2"}));
}

}  // namespace
