/*
 * Runs the program through the shell with its data, report and log pointed into a folder named
 * after the process and the running test, then reads those files back on demand. Nothing is
 * cached, so a reader answers for what the runs so far have left. The old report is removed before
 * each run, but the data folder lives as long as the object, so a second Run starts with the data
 * of the first. The free functions read the assets' build list and scene files instead, without
 * running anything.
 */
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

namespace fs = std::filesystem;

ProgramRun::ProgramRun(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no info, and the folder is simply called "run".
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "run";
    if (!tag.empty()) name += "_" + tag;
    // Parameterized tests have slashes in their names, which would make nested folders: suite
    // "Play", test "Ends/1" and tag "b" become "Play_Ends_1_b".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    dir_ = fs::temp_directory_path() / ("tetherline_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
}

ProgramRun::~ProgramRun() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

int ProgramRun::Run(const std::string& args, const std::string& taps) {
    // Otherwise a program that ends before writing its report would leave the previous run's to be
    // read as its own.
    fs::remove(dir_ / "report.json");
    std::string command = std::string(TETHERLINE_BINARY) + " --data-dir " + DataDir() + " --report " +
                          Path("report.json") + " --log " + Path("log.txt");
    if (!taps.empty()) {
        // The temporary stream closes at the end of this statement, so the taps are on disk before
        // the program starts.
        std::ofstream(dir_ / "taps.txt") << taps;
        command += " --taps " + Path("taps.txt");
    }
    // The shell splits args, so a value with spaces needs its own quotes.
    command += " " + args + " >" + Path("out.txt") + " 2>" + Path("err.txt");
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProgramRun::Read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

nlohmann::json ProgramRun::Report() const {
    // With exceptions off, a missing file (read as "") or broken JSON gives a discarded value,
    // turned into null here.
    nlohmann::json report = nlohmann::json::parse(Read("report.json"), nullptr, false);
    return report.is_discarded() ? nlohmann::json() : report;
}

std::vector<nlohmann::json> ProgramRun::Analytics() const {
    std::vector<nlohmann::json> lines;
    std::istringstream in(Read("data/analytics.jsonl"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    // Unlike Report, a malformed line throws from parse and is not skipped.
    return lines;
}

std::vector<nlohmann::json> ProgramRun::Finished() const {
    std::vector<nlohmann::json> out;
    for (const nlohmann::json& line : Analytics())
        if (line["event"] == "level_finished") out.push_back(line);
    return out;
}

int ProgramRun::RunLevel(int level, const std::string& args, const std::string& taps) {
    return Run("--headless --assets " TETHERLINE_ASSETS " --level " + std::to_string(level) + " " + args, taps);
}

nlohmann::json ProgramRun::Prefs() const {
    std::string text = Read("data/prefs.json");
    return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
}

int ProgramRun::LogLines(const std::string& fragment) const {
    std::istringstream log(Read("log.txt"));
    int n = 0;
    // Adds one for a matching line, however often the fragment stands in it.
    for (std::string line; std::getline(log, line);) n += line.find(fragment) != std::string::npos;
    return n;
}

std::vector<std::string> BuildList() {
    std::ifstream in(TETHERLINE_ASSETS "/scenes/build.json");
    const nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
    // The order matters: a const lookup with [] needs the key to be present, so contains comes
    // first.
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) return {};
    std::vector<std::string> scenes;
    for (const nlohmann::json& name : list["scenes"])
        if (name.is_string()) scenes.push_back(name.get<std::string>());
    return scenes;
}

int LevelOf(const std::string& scene) {
    const std::vector<std::string> scenes = BuildList();
    const auto at = std::find(scenes.begin(), scenes.end(), scene);
    // The third scene of the list gives 2. The first gives 0, the same as a scene that is not
    // listed.
    return at == scenes.end() ? 0 : static_cast<int>(at - scenes.begin());
}

nlohmann::json SceneJson(const std::string& scene) {
    std::ifstream in(std::string(TETHERLINE_ASSETS "/scenes/") + scene + ".json");
    // A missing or malformed file gives a discarded value, in which EnemiesIn counts 0.
    return nlohmann::json::parse(in, nullptr, false);
}

int EnemiesIn(const nlohmann::json& node) {
    int count = 0;
    if (node.is_object()) {
        const std::string prefab = node.value("prefab", "");
        if (prefab == "prefabs/Enemy" || prefab == "prefabs/AttractingEnemy" || prefab == "prefabs/EnemyPoint") ++count;
        // A counted object is searched too: an Enemy with an EnemyPoint nested anywhere inside it
        // makes 2.
        for (const auto& [key, value] : node.items()) count += EnemiesIn(value);
    } else if (node.is_array()) {
        for (const nlohmann::json& item : node) count += EnemiesIn(item);
    }
    return count;
}

}  // namespace testing_support
