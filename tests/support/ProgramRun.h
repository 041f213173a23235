#pragma once
// Runs the real tetherline program in a temporary folder of its own (data folder, report, log,
// taps file) and reads back what it left: the end-to-end tests' fixture.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testing_support {

class ProgramRun {
public:
    /// A fresh folder named after the running test (and `tag`, for several runs side by side).
    explicit ProgramRun(const std::string& tag = "");
    ~ProgramRun();

    /// Runs `tetherline --data-dir D --report R --log L [--taps T] <args>`; the taps file is written
    /// from `taps` ("T X Y" lines) when it is not empty. Returns the exit code (-1 if it crashed).
    int Run(const std::string& args, const std::string& taps = "");
    /// Runs level `level` headless on the source tree's assets: `--headless --assets A --level N <args>`.
    int RunLevel(int level, const std::string& args, const std::string& taps = "");

    /// The report of the last run; null when there is none.
    nlohmann::json Report() const;
    /// The analytics lines, one object each.
    std::vector<nlohmann::json> Analytics() const;
    /// The analytics' "level_finished" lines, in order.
    std::vector<nlohmann::json> Finished() const;
    /// prefs.json as written; an empty object when there is none.
    nlohmann::json Prefs() const;
    /// Lines of the log that contain `fragment`.
    int LogLines(const std::string& fragment) const;
    /// A file of the folder as text ("" when missing); stdout and stderr are "out.txt" and "err.txt".
    std::string Read(const std::string& name) const;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string DataDir() const { return (dir_ / "data").string(); }

private:
    std::filesystem::path dir_;
};

/// The scenes of the game's build list, the start scene first; empty when it cannot be read.
std::vector<std::string> BuildList();
/// The level number that plays `scene`: its place in the build list; 0 when it is not there.
int LevelOf(const std::string& scene);
/// A scene of the game's assets ("Level17") as JSON.
nlohmann::json SceneJson(const std::string& scene);
/// The figures of every enemy kind a scene file places, wherever they stand (a hostage is none).
int EnemiesIn(const nlohmann::json& node);

}  // namespace testing_support
