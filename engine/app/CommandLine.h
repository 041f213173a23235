#pragma once
// The command line and the scripted taps file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ProgramOptions {
    bool help = false;
    bool headless = false;
    int fps = 60;
    int width = 540, height = 960;
    bool fullscreen = false;
    std::string dataDir;  // "" = the default folder
    std::string assetsDir;
    std::string scene;
    std::string tapsFile;
    bool autoplay = false;
    std::optional<uint32_t> careless;  // --careless SEED: the autoplay taps late and misses
    std::optional<double> seconds;
    bool untilFinished = false;
    std::string reportFile;
    std::string logFile;
    std::string screenshotFile;
    std::optional<int> level;
    bool noAnalytics = false;
    bool checkScenes = false;
    bool mute = false;
    bool profile = false;
    std::string recordFile;  // --record: the replay written
    std::string replayFile;  // --replay: the replay played
    std::string traceFile;
    std::string framesDir;
};

/// Parses argv; false with `error` for a bad command line.
bool ParseCommandLine(int argc, char** argv, ProgramOptions& out, std::string& error);
/// The --help text.
std::string HelpText();

struct ScriptedTap {
    double time = 0;        // real seconds after launch
    float x = 0, y = 0;     // screen pixels, origin bottom-left
    std::string target;     // "@Name" taps: the object's name; "" for pixel taps
};

/// Reads a taps file: `T X Y` or `T @Name` per line, blank lines and `#` comments skipped.
/// False with "taps FILE:LINE: <what is wrong>" on the first bad line.
bool ParseTaps(const std::string& file, const std::string& text, std::vector<ScriptedTap>& out, std::string& error);

}  // namespace engine
