// The whole campaign, as a player meets it: the start scene, then every level of the build list
// in order, played headless in one process by the built-in player (taps only, human pauses, the
// result button pressed after each win), frames of 1/60 s of real time. Reports the seconds of
// play simulated per second of wall time over every frame from the first to the last level's win
// (target: 300 x real time at least), and the slowest frame of a level that loads no scene.
// Then a careless player (late, one tap in five off target) plays each level with N seeds and the
// win rate per level is printed as a Markdown table: the campaign's difficulty, which should fall
// as the campaign goes on.
//   bench_campaign_play [--careless_seeds=N] [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/RunState.h"
#include "engine/core/Assets.h"
#include "engine/core/Loader.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/World.h"
#include "game/bot/Autoplay.h"
#include "game/frame/LevelManager.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kLevelGiveUp = 300;  // real seconds of play in one level after which it counts as stuck
// A frame that makes this many objects at once is a scene load, even where the new scene took
// the old one's place in memory.
constexpr uint64_t kLoadObjects = 200;
int gCarelessSeeds = 5;

// Each level's share of the last run, in build order: where the time goes.
struct LevelCost {
    std::string scene;
    double play = 0, wall = 0, slowest = 0;  // seconds
};
std::vector<LevelCost> gLevelCosts;

/// A fresh game: the build list, stored progress at `storedLevel`, the start scene loaded.
/// `testLevel` > 0 plays only that level, as --level does.
std::unique_ptr<testing_support::TestWorld> NewGame(std::vector<std::string>& build, int storedLevel, int testLevel) {
    auto tw = std::make_unique<testing_support::TestWorld>();
    LoadError error;
    if (!SceneLoader::LoadBuildList(Assets::FileFor("scenes/build.json"), build, error)) return nullptr;
    tw->world().SetBuildList(build);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentLevel", storedLevel);
    game::LevelManager::LaunchLevelOverride = testLevel;
    RunState::Reset();
    if (!tw->world().LoadSceneNow(build[0], 0)) return nullptr;
    return tw;
}

void BM_CampaignPlay(benchmark::State& state) {
    double simulated = 0, wall = 0, slowest = 0;
    long frames = 0;
    int levels = 0, defeats = 0;
    std::string slowestWhere;
    for (auto _ : state) {
        std::vector<std::string> build;
        auto tw = NewGame(build, 1, 0);
        if (!tw) {
            state.SkipWithError("the build list or the start scene did not load");
            return;
        }
        const int last = static_cast<int>(build.size()) - 1;
        game::Autoplay::Launch(false);
        const std::string lastWin = "Level end: " + std::to_string(last) + " Result: win";
        double runWall = 0, levelStart = 0;
        int level = 0;
        SceneData* scene = tw->world().activeScene();
        gLevelCosts.clear();
        while (Log::Count(LogLevel::Info, lastWin) == 0) {
            const double now = tw->world().clock().unscaledTime;
            const int started = Log::Count(LogLevel::Info, "Level start: ");
            if (started != level) {
                level = started;
                levelStart = now;
            }
            if (now - levelStart > kLevelGiveUp) {
                state.SkipWithError(("the autoplay is stuck in " + (scene ? scene->name : std::string("?"))).c_str());
                return;
            }
            const uint64_t objects = Object::madeCount();
            const auto t0 = std::chrono::steady_clock::now();
            tw->world().Frame(kFrame);
            const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            runWall += cost;
            ++frames;
            SceneData* now_scene = tw->world().activeScene();
            const bool load = now_scene != scene || Object::madeCount() - objects >= kLoadObjects;
            scene = now_scene;
            // The start scene's frames fill the game's libraries once per run: a load as well.
            const bool inLevel = scene && scene->name != build[0];
            if (!load && inLevel && cost > slowest) {
                slowest = cost;
                slowestWhere = scene ? scene->name : "";
            }
            if (inLevel) {
                if (gLevelCosts.empty() || gLevelCosts.back().scene != scene->name)
                    gLevelCosts.push_back({scene->name});
                LevelCost& c = gLevelCosts.back();
                c.play += kFrame;
                c.wall += cost;
                if (!load) c.slowest = std::max(c.slowest, cost);
            }
        }
        simulated += tw->world().clock().unscaledTime;
        wall += runWall;
        levels = Log::Count(LogLevel::Info, "Result: win");
        defeats = Log::Count(LogLevel::Info, "Result: lose");
        state.SetIterationTime(runWall);
        state.PauseTiming();
        tw.reset();
        PlayerPrefs::Close();
        state.ResumeTiming();
    }
    state.SetLabel("target: >= 300 x real time; slowest frame in " + slowestWhere);
    state.counters["sim_s_per_wall_s"] = wall > 0 ? simulated / wall : 0;
    state.counters["slowest_frame_ms"] = slowest * 1000;
    state.counters["mean_frame_us"] = frames ? wall / static_cast<double>(frames) * 1e6 : 0;
    state.counters["levels_won"] = levels;
    state.counters["defeats"] = defeats;
    state.counters["play_s"] = state.iterations() ? simulated / static_cast<double>(state.iterations()) : 0;
}
BENCHMARK(BM_CampaignPlay)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

/// One level played by a careless player with `seed`: 1 won, 0 lost, -1 stuck or broken.
int PlayCareless(int level, uint32_t seed) {
    std::vector<std::string> build;
    auto tw = NewGame(build, 1, level);
    if (!tw) return -1;
    game::Autoplay::Launch(true)->MakeCareless(seed);
    const std::string end = "Level end: " + std::to_string(level) + " Result: ";
    int result = -1;
    while (tw->world().clock().unscaledTime < kLevelGiveUp) {
        tw->world().Frame(kFrame);
        if (Log::Count(LogLevel::Info, end + "win")) {
            result = 1;
            break;
        }
        if (Log::Count(LogLevel::Info, end + "lose")) {
            result = 0;
            break;
        }
    }
    tw.reset();
    PlayerPrefs::Close();
    return result;
}

void PrintLevelCosts() {
    if (gLevelCosts.empty()) return;
    std::printf("\nThe last campaign run, level by level (a level lost and played again shows twice):\n\n");
    std::printf("| Scene | play s | x real time | slowest frame ms |\n|---|---:|---:|---:|\n");
    for (const LevelCost& c : gLevelCosts)
        std::printf("| %s | %.1f | %.0f | %.2f |\n", c.scene.c_str(), c.play, c.wall > 0 ? c.play / c.wall : 0,
                    c.slowest * 1000);
    std::fflush(stdout);
}

void PrintCarelessTable() {
    std::vector<std::string> build;
    LoadError error;
    if (!SceneLoader::LoadBuildList(Assets::FileFor("scenes/build.json"), build, error) || build.size() < 2) {
        std::fprintf(stderr, "scenes/build.json did not load\n");
        return;
    }
    std::printf("\nCareless player (taps 0.1-0.5 s late, one tap in five off target), %d seeds a level:\n\n",
                gCarelessSeeds);
    std::printf("| Level | careless wins | win rate |\n|---:|---:|---:|\n");
    int allWins = 0, allRuns = 0;
    for (int level = 1; level < static_cast<int>(build.size()); ++level) {
        int wins = 0, runs = 0, broken = 0;
        for (int seed = 1; seed <= gCarelessSeeds; ++seed) {
            const int r = PlayCareless(level, static_cast<uint32_t>(seed));
            if (r < 0) {
                ++broken;
                continue;
            }
            wins += r;
            ++runs;
        }
        allWins += wins;
        allRuns += runs;
        std::printf("| %d | %d / %d%s | %.0f %% |\n", level, wins, runs, broken ? " (some runs stuck)" : "",
                    runs ? 100.0 * wins / runs : 0.0);
        std::fflush(stdout);
    }
    std::printf("| all | %d / %d | %.0f %% |\n", allWins, allRuns, allRuns ? 100.0 * allWins / allRuns : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Our own flag first; the rest are Google Benchmark's.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--careless_seeds=", 17) == 0) {
            gCarelessSeeds = std::max(0, std::atoi(argv[i] + 17));
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintLevelCosts();
    if (gCarelessSeeds > 0) PrintCarelessTable();
    return 0;
}
