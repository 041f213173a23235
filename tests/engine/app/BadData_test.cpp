// Bad data and bad command lines, run for real: a clear error and exit code 2 before anything is
// played, and the run and --check-scenes saying the same words about what stops a run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/RunState.h"
#include "engine/core/Registry.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestWorld.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Run starts the program with one argument string and gives its exit code; Says then looks for a
// fragment in a captured file such as err.txt or out.txt. Tests that damage data do it on the
// folder made by CopyAssets, so the assets in the source tree stay as they are.
class BadData : public ::testing::Test {
protected:
    int Run(const std::string& args) { return run_.Run(args); }
    std::string Read(const std::string& name) const { return run_.Read(name); }
    std::string Path(const std::string& name) const { return run_.Path(name); }
    bool Says(const std::string& file, const std::string& fragment) const {
        return Read(file).find(fragment) != std::string::npos;
    }
    // A copy of the real assets to break.
    std::string CopyAssets() {
        // The folder name is fixed, and fs::copy without an overwrite option fails on files that
        // already exist. A second call in the same test therefore has to remove the first copy
        // beforehand.
        fs::path copy = Path("assets");
        fs::copy(TETHERLINE_ASSETS, copy, fs::copy_options::recursive);
        return copy.string();
    }
    // Parses the whole file, lets the callback edit the document and writes it back over the same
    // path. The input stream is a temporary that is gone before the output stream truncates the
    // file. The file must hold valid JSON, since parse throws otherwise.
    static void Rewrite(const fs::path& file, const std::function<void(Json&)>& change) {
        Json doc = Json::parse(std::ifstream(file));
        change(doc);
        std::ofstream(file) << doc.dump(1);
    }

    const std::string tiny_ = TETHERLINE_SOURCE_DIR "/tests/engine/core/data/Tiny.json";
    testing_support::ProgramRun run_;
};

TEST_F(BadData, InputsThatAreNotRegularFilesAreRefusedBeforeAnythingRuns) {
    // Opening a fifo for reading normally blocks until a writer appears, and /dev/zero has no end,
    // so a program that tried to read either would hang instead of returning an exit code.
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    fs::create_directory(Path("folder"));
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--scene /dev/zero", "/dev/zero: is not a regular file"},
        {"--scene " + Path("fifo"), Path("fifo") + ": is not a regular file"},
        {"--scene " + tiny_ + " --taps " + Path("fifo"), "taps " + Path("fifo") + ": is not a regular file"},
        {"--scene " + tiny_ + " --taps " + Path("folder"), "taps " + Path("folder") + ": is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run("--headless --seconds 1 " + c.args), 2);
        EXPECT_TRUE(Says("err.txt", c.message)) << Read("err.txt");
    }
}

TEST_F(BadData, OutputPathsAreCheckedAtStartAndNumbersAreDecimal) {
    // This folder exists, to provoke the "is a folder" message, while "none" is never created, so
    // a file below it has no parent folder to be written in.
    fs::create_directory(Path("folder"));
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"--report " + Path("none/r.json"), "--report " + Path("none/r.json") + ": cannot be written"},
        {"--report " + Path("folder"), "--report " + Path("folder") + ": is a folder, not a file"},
        {"--screenshot " + Path("none/s.png"), "--screenshot " + Path("none/s.png") + ": cannot be written"},
        {"--log " + Path("none/l.txt"), "cannot write the log file"},
        {"--seconds 0x10", "--seconds needs a number of seconds, not \"0x10\""},
        {"--seconds inf", "--seconds needs a number of seconds"},
        {"--fps 0x3c", "--fps needs a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // 600 s would play for minutes: a refusal has to come before the first frame.
        EXPECT_EQ(Run("--headless --scene " + tiny_ + " --seconds 600 " + c.args), 2);
        EXPECT_TRUE(Says("err.txt", c.message)) << Read("err.txt");
    }
    EXPECT_FALSE(fs::exists(Path("folder/r.json")));
    // The counterpart that must pass: 1e0 is a decimal number, one second, and the screenshot's
    // folder exists. It shows that the refusals above come from the added option and not from the
    // shared part of the command line.
    EXPECT_EQ(Run("--headless --scene " + tiny_ + " --seconds 1e0 --screenshot " + Path("shot.png")), 0) << Read("err.txt");
}

TEST_F(BadData, WhatStopsARunIsFoundByTheCheckWithTheSameWords) {
    std::string assets = CopyAssets();
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> breakIt;
        std::string words;
    } cases[] = {
        {"an empty build list", [](const fs::path& a) { std::ofstream(a / "scenes/build.json") << R"({"scenes": []})"; },
         "build.json: /scenes: the build list has no scenes"},
        {"a build list of only the start scene",
         [](const fs::path& a) { std::ofstream(a / "scenes/build.json") << R"({"scenes": ["Start"]})"; },
         "build.json: /scenes: the build list has only the start scene: the game needs a level after it"},
        {"two level managers",  // the level once reloaded every frame
         [](const fs::path& a) {
             Rewrite(a / "scenes/Start.json", [](Json& doc) {
                 // Loops over a copy of the array, because push_back on the array being walked
                 // would invalidate the iterators. One LevelManager in the file becomes two, which
                 // is the count in the expected message.
                 for (const Json& o : Json(doc["objects"]))
                     if (o.value("name", "") == "LevelManager") doc["objects"].push_back(o);
             });
         },
         "Start.json: 2 LevelManager objects: the start scene needs exactly one"},
        {"a start scene that cannot load",
         [](const fs::path& a) { std::ofstream(a / "scenes/Start.json") << R"({"objects": [{"name": 3}]})"; },
         "Start.json: /objects/0/name: expected a string, got a number"},
        {"a malformed physics.json", [](const fs::path& a) { std::ofstream(a / "physics.json") << "{\n  \"gravity\": [0, -9.81, 0],\n}"; },
         "physics.json: malformed JSON: parse error at line 3, column 1"},
        {"a physics.json of the wrong shape", [](const fs::path& a) { std::ofstream(a / "physics.json") << R"({"gravity": 1})"; },
         "physics.json: /gravity: expected [x, y, z]"},
        {"an infinite gravity",  // -1e39 is beyond a float
         [](const fs::path& a) { std::ofstream(a / "physics.json") << R"({"gravity": [0, -1e39, 0]})"; },
         "physics.json: /gravity: item 1: -1e+39 is out of range -1000..1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again from whole assets, so that damage from the previous case cannot be what
        // stops this one. CopyAssets uses the same path each time, which keeps the assets string
        // valid.
        fs::remove_all(assets);
        CopyAssets();
        c.breakIt(assets);
        EXPECT_EQ(Run("--headless --seconds 600 --assets " + assets), 2);
        EXPECT_TRUE(Says("err.txt", c.words)) << Read("err.txt");
        // The check prints its findings to standard output, while the run above reports on
        // standard error, hence the different file searched.
        EXPECT_EQ(Run("--check-scenes --assets " + assets), 2);
        EXPECT_TRUE(Says("out.txt", c.words)) << Read("out.txt");
    }
}

TEST_F(BadData, ALevelThatCannotLoadDuringPlayEndsTheRunWithAnError) {
    std::string assets = CopyAssets();
    // The start scene stays intact, so the program gets through its start and meets the unknown
    // component type only when it loads Level1.
    std::ofstream(fs::path(assets) / "scenes/Level1.json") << R"({"objects": [{"components": [{"type": "Nope"}]}]})";
    // It once left the game on the start scene: --seconds exited 0 and --until-finished never ended.
    for (const char* until : {"--seconds 600", "--autoplay --until-finished"}) {
        SCOPED_TRACE(until);
        // Exit code 1, not the 2 of data refused at the start: the run had already begun and so
        // also leaves a report to read.
        EXPECT_EQ(Run(std::string("--headless --assets ") + assets + " " + until), 1);
        Json report = run_.Report();
        EXPECT_EQ(report["result"], "error");
        EXPECT_NE(report["error"].get<std::string>().find("Level1.json: /objects/0/components/0/type: unknown component type"),
                  std::string::npos)
            << report.dump();
        EXPECT_LT(report["real_time"].get<double>(), 5.0);
        // Exactly one line: a load that was tried again on later frames would log the error
        // repeatedly.
        EXPECT_EQ(run_.LogLines("ERROR"), 1) << Read("log.txt");
    }
}

TEST_F(BadData, TheCheckListsEveryOutOfRangeFieldOfABrokenCopyOfTheAssets) {
    fs::path assets = CopyAssets();
    // The first component of each type anywhere in the assets gets a value the game cannot use.
    struct Break {
        const char* type;
        const char* field;
        Json value;
        const char* shown;
        std::string where = {};  // "<file>: <JSON path>: ", found below
    } breaks[] = {
        {"CapsuleCollider", "direction", 7, "7"},  // once read and wrote past the capsule's size
        {"PlayerSettings", "_defaultTimeScale", 1e30, "1e+30"},  // once made a frame's steps endless
        {"Pool", "_startSize", 100000000, "100000000"},          // once ran out of memory
        {"ParticleSystem", "rateOverTime", 1e12, "1000000000000.0"},      // once emitted for ever
        {"ParticleSystem", "maxParticles", -5, "-5"},
        {"Camera", "fieldOfView", 0, "0"},
        {"Rigidbody", "mass", 0, "0"},
        {"BoxCollider", "size", {1, -1, 1}, "item 1: -1"},
        {"CliclReader", "_clickDelay", 1e9, "1000000000.0"},
        {"CharacterJoint", "axis", {0, 5, 0}, "item 1: 5"},
        {"AnimatorDriver", "repeat", -1, "-1"},
        {"RectTransform", "anchorMin", {0, 5}, "item 1: 5"},
        {"Text", "fontSize", 0, "0"},
        {"CustomButton", "_pressingDepth", 1e6, "1000000.0"},
        {"ShootTutorial", "_tapDelay", -1, "-1"},
        {"Enemy", "_health", -3, "-3"},
        {"StaffController", "_topWearNum", 100000, "100000"},
        {"RagdollController", "_timeToDeactivateRagdoll", -1, "-1"},
        {"Rope", "_smoothDivider", 0, "0"},  // every attempt would lay its point on the last one
        {"FightPoint", "_bulletsCount", -1, "-1"},
        {"Gun", "_bulletsCount", 100000, "100000"},
        {"Bullet", "_moveSpeed", 1e9, "1000000000.0"},
        {"HitObject", "_scaleDivider", 0, "0"},  // its scale in the hand would be infinite
        {"HitExplosion", "_exploseDistance", -2, "-2"},
        {"CarSpawner", "_rarity", 500, "500"},
        {"BounceEffect", "_returnToPoolTime", -1, "-1"},
    };
    // build.json is left out because it lists scene names and is not a place to look for
    // components.
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(assets))
        if (e.path().extension() == ".json" && e.path().filename() != "build.json") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes "the first component of a type" the
    // same one on every run.
    std::sort(files.begin(), files.end());
    // The breaks pile up in one copy of the assets. Both ParticleSystem entries land on the same
    // component, which works because they set different fields; two entries for one field would
    // overwrite each other.
    for (Break& b : breaks) {
        for (const fs::path& file : files) {
            if (!b.where.empty()) break;
            Rewrite(file, [&](Json& doc) {
                // Walks depth first, building the JSON path as it goes, and stops as soon as where
                // is filled, so one component per entry is changed.
                std::function<void(Json&, const std::string&)> walk = [&](Json& v, const std::string& path) {
                    if (!b.where.empty()) return;
                    if (v.is_object()) {
                        // The path test keeps out objects that have a matching "type" but are not
                        // in a components list. An accepted path looks like
                        // /objects/0/components/1.
                        if (v.contains("type") && v["type"] == b.type && path.find("/components/") != std::string::npos) {
                            v[b.field] = b.value;
                            b.where = file.string() + ": " + path + "/" + b.field + ": ";
                            return;
                        }
                        for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), path + "/" + it.key());
                    } else if (v.is_array()) {
                        for (size_t i = 0; i < v.size(); ++i) walk(v[i], path + "/" + std::to_string(i));
                    }
                };
                walk(doc, "");
            });
        }
        // Not fatal, so every type missing from the assets is named in one go.
        EXPECT_FALSE(b.where.empty()) << "no " << b.type << " in the assets";
    }
    // A single check has to report all the breaks together; one that stopped at the first finding
    // would fail the loop below.
    EXPECT_EQ(Run("--check-scenes --assets " + assets.string()), 2);
    for (const Break& b : breaks) {
        SCOPED_TRACE(b.type);
        // Joins location, value and verdict. For the BoxCollider size {1, -1, 1} the line ends in
        // "/size: item 1: -1 is out of range", with items counted from 0.
        EXPECT_TRUE(Says("out.txt", b.where + b.shown + " is out of range")) << b.where << "\n"
                                                                          << Read("out.txt").substr(0, 3000);
    }
}

TEST(FieldRanges, EveryNumberTheLoaderBindsIsDeclaredWithItsRange) {
    // A number field registered without one would take 1e30 or -5 from a file unchecked.
    testing_support::RegisterAllTypes();
    std::vector<std::string> unbounded;
    size_t numeric = 0;
    for (const engine::TypeInfo* type : engine::Types::All())
        for (const auto& field : type->fields) {
            if (!field->numeric) continue;
            ++numeric;
            if (!field->range) unbounded.push_back(type->name + "." + field->name);
        }
    // Guards the test itself: if no field were marked numeric, the list of unbounded ones would be
    // empty and the last check would pass without having looked at anything.
    EXPECT_GT(numeric, 100u) << "the registry no longer tells which fields hold numbers";
    std::string list;
    for (const std::string& f : unbounded) list += "\n  " + f;
    EXPECT_TRUE(unbounded.empty()) << unbounded.size() << " number fields without a range:" << list;
}

TEST(RunStateTest, TheResultAndTheLevelIdBelongToTheSameLevel) {
    using engine::RunState;
    // RunState is shared by the whole process, so it is cleared before the test and again at the
    // end to keep the results away from other tests.
    RunState::Reset();
    RunState::LevelId("level_1");
    RunState::Finish("win");
    // Finish has tied "win" to level_1, so a later LevelId must not change what levelId() returns.
    // The new id still counts for what follows: after FailLoad the error is reported with level_2.
    RunState::LevelId("level_2");  // the next level starts while the run is still going
    EXPECT_EQ(RunState::result(), "win");
    EXPECT_EQ(RunState::levelId(), "level_1");
    RunState::FailLoad("Level3.json: broken");
    EXPECT_EQ(RunState::result(), "error") << "a level that cannot load outweighs an earlier result";
    EXPECT_EQ(RunState::levelId(), "level_2");
    RunState::Reset();
}

}  // namespace
