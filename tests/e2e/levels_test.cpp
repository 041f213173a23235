// The real program, headless, on the real levels: the autoplay wins each of them, and the level
// loop (start, aim timeout, result button, progress) behaves as a player sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class Levels : public ::testing::Test {
protected:
    int Run(const std::string& taps, const std::string& flags) {
        return run_.Run("--headless --assets " TETHERLINE_ASSETS " " + flags, taps);
    }
    Json Report() const { return run_.Report(); }
    std::vector<Json> Analytics() const { return run_.Analytics(); }
    Json Prefs() const { return run_.Prefs(); }
    int LogLines(const std::string& fragment) const { return run_.LogLines(fragment); }
    std::vector<Json> Finished() const {
        std::vector<Json> out;
        for (const Json& line : Analytics())
            if (line["event"] == "level_finished") out.push_back(line);
        return out;
    }
    std::string DataFile(const std::string& name) const { return run_.DataDir() + "/" + name; }

    testing_support::ProgramRun run_;
};

TEST_F(Levels, TheAutoplayWinsEachLevel) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(Run("", "--autoplay --until-finished --seconds 60 --level " + std::to_string(level)), 0);
        EXPECT_EQ(Report()["scene"], "Level" + std::to_string(level));
        EXPECT_EQ(Report()["result"], "win");
        ASSERT_EQ(Finished().size(), 1u);
        EXPECT_EQ(Finished()[0]["result"], 0);
        fs::remove(DataFile("analytics.jsonl"));
    }
}

TEST_F(Levels, TheAutoplayPlaysFromTheFirstLevelToTheNinthInOneRun) {
    // The route levels, the fight levels and the weapon levels one after another, each level's
    // progress carried into the next by its result button. A level the bot cannot win is lost and
    // played again, which shows as a defeat or as a level that never comes.
    ASSERT_EQ(Run("", "--autoplay --seconds 480"), 0);
    std::vector<Json> finished = Finished();
    ASSERT_GE(finished.size(), 9u);
    for (size_t i = 0; i < finished.size(); ++i) {
        EXPECT_EQ(finished[i]["level_id"], "level_" + std::to_string(i + 1));
        EXPECT_EQ(finished[i]["result"], 0) << "level " << i + 1 << " won";
    }
    // The run stops while a level is played (one more start than results, that level stored), on
    // its win screen before the button stores the next one, or on the next level's start panel
    // after the button stored and loaded it (as many starts as results, the next one stored).
    const int started = LogLines("Level start: ");
    const int results = static_cast<int>(finished.size());
    EXPECT_TRUE(started == results || started == results + 1) << started << " levels started, " << results << " finished";
    if (started == results && Report()["scene"] == "Level" + std::to_string(started + 1))
        EXPECT_EQ(Prefs()["CurrentLevel"], started + 1);
    else
        EXPECT_EQ(Prefs()["CurrentLevel"], started);
    EXPECT_EQ(LogLines("ERROR"), 0);
}

TEST_F(Levels, WithoutATapNoLevelStartsAndNothingIsReported) {
    ASSERT_EQ(Run("", "--seconds 3"), 0);
    EXPECT_EQ(Report()["scene"], "Level1");
    EXPECT_EQ(Report()["result"], "none");
    EXPECT_TRUE(Analytics().empty());
}

TEST_F(Levels, ALevelStartedAndNeverTappedAgainIsLostByTheAimTimeout) {
    ASSERT_EQ(Run("1.0 270 480\n", "--until-finished --seconds 30 --level 2"), 0);
    EXPECT_EQ(Report()["result"], "lose");
    auto finished = Finished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["result"], 1);
    // The program stops 1 s of real time after the result; the level began with the tap at 1 s.
    double played = Report()["real_time"].get<double>() - 1.0 - 1.0;
    EXPECT_NEAR(finished[0]["time"].get<int>(), played, 1.0);
}

TEST_F(Levels, AWinAndThenContinueStoresTheNextLevelAndLoadsIt) {
    ASSERT_EQ(Run("", "--autoplay --seconds 45"), 0);
    EXPECT_EQ(Prefs()["CurrentLevel"], 2);
    EXPECT_EQ(Report()["scene"], "Level2");
    EXPECT_EQ(LogLines("Level start: 1"), 1);
}

TEST_F(Levels, ADefeatAndThenRestartLoadsTheSameLevelWithoutASecondReport) {
    // Lost at about 10.3 s; the button at 12.5 s reloads after the 1 s delay; the new level's first tap.
    ASSERT_EQ(Run("1.0 270 480\n12.5 @ContinueButton\n15.0 270 480\n", "--seconds 15.5 --level 2"), 0);
    EXPECT_EQ(Report()["scene"], "Level2");
    EXPECT_EQ(LogLines("Level start: 2"), 2) << "only a reloaded level starts again";
    ASSERT_EQ(Finished().size(), 1u) << "the restart after a reported defeat sends nothing more";
    EXPECT_EQ(Finished()[0]["result"], 1);
}

TEST_F(Levels, ATestLaunchStoresNothing) {
    ASSERT_EQ(Run("", "--autoplay --seconds 55 --level 2"), 0);
    EXPECT_FALSE(Prefs().contains("CurrentLevel"));
    EXPECT_EQ(LogLines("Level end: 2 Result: win"), 1);
}

TEST_F(Levels, LevelsBeyondTheLastSceneAreDrawnFromTheSeedTheSameEveryTime) {
    // However many level scenes the build list holds, the levels past the last are drawn from them.
    std::ifstream buildList(TETHERLINE_ASSETS "/scenes/build.json");
    const std::vector<std::string> levelScenes = Json::parse(buildList)["scenes"].get<std::vector<std::string>>();
    const int last = static_cast<int>(levelScenes.size()) - 1;  // index 0 is the start scene
    std::vector<std::string> scenes;
    for (int level : {last + 1, last + 2, last + 1, last + 6}) {
        std::ofstream(DataFile("prefs.json")) << "{\"CurrentLevel\": " << level << "}\n";
        ASSERT_EQ(Run("", "--seconds 0.5"), 0);
        scenes.push_back(Report()["scene"]);
        EXPECT_EQ(Report()["level_id"], "level_" + std::to_string(level));
        const std::string& scene = scenes.back();
        EXPECT_NE(std::find(levelScenes.begin() + 1, levelScenes.end(), scene), levelScenes.end()) << scene;
    }
    EXPECT_EQ(scenes[0], scenes[2]);
}

}  // namespace
