#pragma once
// The tetherline program: the command line, the headless and window drivers, scripted taps,
// the run report and screenshots.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct ProgramConfig {
    /// Registers the game's component types (the engine's are registered by the program).
    std::function<void()> registerGameTypes;
    /// Tells the game the level of a test launch (--level N).
    std::function<void(int)> setLaunchLevel;
    /// The assets folder of the source tree the program was built from ("" when unknown).
    std::string sourceAssets;
    /// Starts the built-in player of --autoplay, after the first scene loaded.
    std::function<void(bool untilFinished)> startAutoplay;
    /// Makes the built-in player careless (--careless SEED), just after startAutoplay.
    std::function<void(uint32_t seed)> carelessAutoplay;
    /// What the game needs of the assets beyond loading, one line per problem: run before the
    /// first scene loads (`everyScene` false; any line stops the run with exit code 2) and by
    /// --check-scenes (`everyScene` true).
    std::function<std::vector<std::string>(const std::string& assetsDir, bool everyScene)> checkAssets;
    /// Whole numbers the game adds to the run report, each read at exit and written under its key.
    std::vector<std::pair<std::string, std::function<int()>>> reportCounts;
    /// What the game adds to each line of --trace beyond the objects' poses and the time scale
    /// (the route's current waypoint, the enemies' states), as text that is hashed.
    std::function<std::string()> traceState;
};

/// Runs the program; returns the exit code (0 finished, 2 bad command line or input file,
/// 1 internal error).
int RunProgram(int argc, char** argv, const ProgramConfig& config);

}  // namespace engine
