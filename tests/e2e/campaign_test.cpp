// The campaign's difficulty check: every level of the build list, played headless by the
// autoplay, is won with every enemy of its scene killed and with taps a person can make; and a
// careless player (late, one tap in five off target) loses some of the later levels, so the game
// is not trivially easy. One test per level, so that they run side by side; levels join as they
// are added to the build list.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/enemies/Enemy.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestWorld.h"

namespace {

using Json = nlohmann::json;
using testing_support::BuildList;
using testing_support::ProgramRun;

/// Level numbers 1 .. n - 1: index 0 is the start scene.
std::vector<int> CampaignLevels() {
    std::vector<int> levels;
    for (int i = 1; i < static_cast<int>(BuildList().size()); ++i) levels.push_back(i);
    return levels;
}

/// The enemies of a level, of every kind, as its scene makes them when it loads.
int EnemiesOf(const std::string& scene) {
    testing_support::TestWorld tw;
    if (!tw.Load(scene)) return -1;
    return static_cast<int>(engine::FindObjectsOfType<game::Enemy>(true).size());
}

/// Real times of the presses of a replay file ("f <delta> [d<x>,<y> | u<x>,<y> | m...]..." per frame).
std::vector<double> PressTimes(const std::string& replay) {
    std::vector<double> times;
    std::istringstream lines(replay);
    double now = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        double delta = 0;
        if (!(words >> kind) || kind != "f" || !(words >> delta)) continue;
        now += delta;
        for (std::string event; words >> event;)
            if (event[0] == 'd') times.push_back(now);
    }
    return times;
}

const char* kAutoplay = "--autoplay --until-finished --seconds 180";

class Campaign : public ::testing::TestWithParam<int> {};

TEST_P(Campaign, TheAutoplayWinsWithEveryEnemyKilledByTapsAPersonCanMake) {
    const int level = GetParam();
    const std::string scene = BuildList().at(level);
    const int enemies = EnemiesOf(scene);
    ASSERT_GE(enemies, 0) << scene << " does not load";

    ProgramRun run;
    ASSERT_EQ(run.RunLevel(level, std::string(kAutoplay) + " --record " + run.Path("replay.txt")), 0)
        << run.Read("err.txt");
    const Json report = run.Report();
    EXPECT_EQ(report["scene"], scene);
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["kills"], enemies);
    EXPECT_EQ(run.LogLines("ERROR"), 0) << run.Read("log.txt");

    const std::vector<double> presses = PressTimes(run.Read("replay.txt"));
    ASSERT_GE(presses.size(), 2u) << "the starting tap and at least one more";
    for (size_t i = 1; i < presses.size(); ++i)
        EXPECT_GE(presses[i] - presses[i - 1], 0.25 - 1e-6) << "presses " << i - 1 << " and " << i;
}

INSTANTIATE_TEST_SUITE_P(Level, Campaign, ::testing::ValuesIn(CampaignLevels()),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// The autoplay sees and taps what a person would on any phone, not only on the usual screen: on a
// small one its margins once hid the enemies at the sides (Levels 6, 7 and 28 were lost at
// 270x480), and its play must not hang on the frame rate either.
struct OtherScreen {
    int level;
    const char* flags;
    const char* name;
};

void PrintTo(const OtherScreen& screen, std::ostream* os) { *os << "Level " << screen.level << " " << screen.flags; }

class CampaignElsewhere : public ::testing::TestWithParam<OtherScreen> {};

TEST_P(CampaignElsewhere, TheAutoplayStillWinsWithEveryEnemyKilled) {
    const OtherScreen& screen = GetParam();
    const std::string scene = BuildList().at(screen.level);
    const int enemies = EnemiesOf(scene);
    ASSERT_GE(enemies, 0) << scene << " does not load";

    ProgramRun run;
    ASSERT_EQ(run.RunLevel(screen.level, std::string(kAutoplay) + " " + screen.flags), 0) << run.Read("err.txt");
    const Json report = run.Report();
    EXPECT_EQ(report["result"], "win");
    EXPECT_EQ(report["kills"], enemies);
    EXPECT_EQ(run.LogLines("ERROR"), 0) << run.Read("log.txt");
}

INSTANTIATE_TEST_SUITE_P(Level, CampaignElsewhere,
                         ::testing::Values(OtherScreen{6, "--size 270x480", "6Small"},
                                           OtherScreen{7, "--size 270x480", "7Small"},
                                           OtherScreen{28, "--size 270x480", "28Small"},
                                           OtherScreen{9, "--size 600x800 --fps 75", "9Wide75fps"},
                                           OtherScreen{14, "--size 1080x1920 --fps 45", "14Large45fps"}),
                         [](const ::testing::TestParamInfo<OtherScreen>& info) {
                             return std::string(info.param.name);
                         });

struct CarelessRun {
    int level = 0;
    unsigned seed = 0;
    std::string result;  // "win", "lose", or what went wrong
    int errors = 0;
};

CarelessRun PlayCareless(int level, unsigned seed) {
    ProgramRun run("L" + std::to_string(level) + "S" + std::to_string(seed));
    CarelessRun out{level, seed, "", 0};
    if (run.RunLevel(level, std::string(kAutoplay) + " --careless " + std::to_string(seed)) != 0) {
        out.result = "exit " + run.Read("err.txt");
        return out;
    }
    const Json report = run.Report();
    out.result = report.is_object() ? report.value("result", "no result") : "no report";
    out.errors = run.LogLines("ERROR");
    return out;
}

TEST(CampaignDifficulty, TheCarelessPlayerLosesSomeOfTheLaterLevels) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a careless player's many runs are too slow under the sanitizers; the autoplay's are checked";
#endif
    // The later half of the campaign, three careless players each, two at a time.
    const std::vector<int> levels = CampaignLevels();
    ASSERT_FALSE(levels.empty());
    const std::vector<int> later(levels.begin() + levels.size() / 2, levels.end());
    const unsigned seeds[] = {1, 2, 3};
    std::vector<std::pair<int, unsigned>> jobs;
    for (int level : later)
        for (unsigned seed : seeds) jobs.emplace_back(level, seed);
    std::vector<CarelessRun> runs;
    for (size_t i = 0; i < jobs.size(); i += 2) {
        std::future<CarelessRun> next;
        if (i + 1 < jobs.size())
            next = std::async(std::launch::async, PlayCareless, jobs[i + 1].first, jobs[i + 1].second);
        runs.push_back(PlayCareless(jobs[i].first, jobs[i].second));
        if (next.valid()) runs.push_back(next.get());
    }

    std::vector<int> lost;
    for (const CarelessRun& r : runs) {
        SCOPED_TRACE("level " + std::to_string(r.level) + " seed " + std::to_string(r.seed));
        EXPECT_TRUE(r.result == "win" || r.result == "lose") << r.result;
        EXPECT_EQ(r.errors, 0);
        if (r.result == "lose" && std::find(lost.begin(), lost.end(), r.level) == lost.end()) lost.push_back(r.level);
    }
    // "Some": at least half of the later levels beat a careless player at least once.
    EXPECT_GE(lost.size() * 2, later.size()) << lost.size() << " of the " << later.size() << " later levels lost";
}

}  // namespace
