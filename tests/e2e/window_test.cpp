// The real program in a real window: an X server of its own (Xvfb), the game started at the
// stored level, and mouse clicks sent to the window by xdotool that play Level1 to its win and
// press "CONTINUE". Skipped where Xvfb or xdotool is not installed. The level plays in real time,
// so the test lasts as long as a quick player takes over Level1 (about half a minute).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool OnPath(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

/// The sanitizer options for the game in a window: X11, D-Bus and Mesa keep allocations at exit
/// that LeakSanitizer cannot attribute (their libraries are unloaded by then), so a sanitized
/// build checks the windowed game for everything but leaks. No effect on a plain build.
std::string WithoutLeakChecks() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") + (options && *options ? std::string(options) + ":" : "") + "detect_leaks=0";
}

/// A program started with fork/exec; stopped with SIGTERM (SDL turns it into a quit) and reaped.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    /// Starts `argv` with `env` set ("NAME=value", or "NAME=" to unset); `outFd`, when >= 0,
    /// becomes the child's descriptor `childFd`; its standard error goes to `errFile` ("": nowhere).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd = -1,
               int childFd = -1, const std::string& errFile = "") {
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            for (const std::string& e : env) {
                size_t eq = e.find('=');
                std::string name = e.substr(0, eq), value = e.substr(eq + 1);
                if (value.empty())
                    unsetenv(name.c_str());
                else
                    setenv(name.c_str(), value.c_str(), 1);
            }
            if (outFd >= 0 && outFd != childFd) dup2(outFd, childFd);
            int null = open("/dev/null", O_WRONLY);
            if (childFd != 1) dup2(null, 1);
            int err = errFile.empty() ? null : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err < 0 ? null : err, 2);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        return true;
    }

    /// The exit code after SIGTERM and a wait of up to `seconds`; -1 when it had to be killed.
    int Stop(double seconds = 10) {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return status_ = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
        return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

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

    /// Xvfb picks a free display itself and writes its number once it accepts clients.
    bool StartServer() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        bool started =
            server_.Start({"Xvfb", "-displayfd", "3", "-screen", "0", "540x960x24", "-nolisten", "tcp"}, {}, fds[1], 3);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (started && poll(&p, 1, 15000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }

    /// Runs xdotool on our display; its standard output.
    std::string Xdotool(const std::string& args) {
        std::string command = "DISPLAY=" + display_ + " timeout 20 xdotool " + args + " 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, pipe)) out += buf;
            pclose(pipe);
        }
        return out;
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
    Child server_;
    Child game_;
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
