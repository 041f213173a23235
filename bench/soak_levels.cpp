// A soak: the real program plays LEVELS levels in one process with the autoplay (the campaign,
// then the seeded levels beyond it); its resident memory is read when level 11 and when the
// last level start, and every error line of its log is listed.
//   bench_soak_levels [LEVELS] [PROGRAM]
// Run the ASan build's copy (build-...-asan/bench_soak_levels) for the sanitized soak. ASan keeps
// freed memory in a quarantine of 256 MB by default, which alone would read as 250 MB of growth;
// the soak gives the program a quarantine of 16 MB (full within the first level), unless
// ASAN_OPTIONS names another.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return -1;
}

// The highest level number started so far (a lost level is played again under its number),
// and the error lines by text.
int LevelStarts(const fs::path& log, std::map<std::string, int>& errors) {
    std::ifstream in(log);
    int highest = 0;
    errors.clear();
    for (std::string line; std::getline(in, line);) {
        if (size_t at = line.find("Level start: "); at != std::string::npos)
            highest = std::max(highest, std::atoi(line.c_str() + at + 13));
        if (line.starts_with("ERROR ")) ++errors[line.substr(6)];
    }
    return highest;
}

// Levels in the build list: until the last of them has started, each level may still bring
// assets the store has not met yet.
int CampaignLevels() {
    std::ifstream in(std::string(TETHERLINE_ASSETS) + "/scenes/build.json");
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc["scenes"].is_array()) return 0;
    return static_cast<int>(doc["scenes"].size()) - 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string program = argc > 2 ? argv[2] : TETHERLINE_BINARY;
    fs::path dir = fs::temp_directory_path() / ("tetherline_soak_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    const fs::path log = dir / "log.txt";

    const int campaign = CampaignLevels();
    pid_t child = ::fork();
    if (child == 0) {
        std::string data = (dir / "data").string(), logFile = log.string();
        // Later options win, so a quarantine the caller names stays.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = std::string("quarantine_size_mb=16") + (asan && *asan ? std::string(":") + asan : "");
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), program.c_str(), "--headless", "--autoplay", "--no-analytics", "--seconds", "1000000",
                "--data-dir", data.c_str(), "--log", logFile.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    auto start = std::chrono::steady_clock::now();
    long rssAt11 = -1, rssAtLast = -1, rssPastCampaign = -1;
    int starts = 0;
    std::map<std::string, int> errors;
    std::vector<long> series;
    while (starts < levels) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::printf("the program ended early (status %d) after %d level starts\n", status, starts);
            child = -1;
            break;
        }
        starts = LevelStarts(log, errors);
        if (rssAt11 < 0 && starts >= 11) rssAt11 = ResidentKb(child);
        if (rssPastCampaign < 0 && campaign > 0 && starts >= campaign + 11) rssPastCampaign = ResidentKb(child);
        if (starts >= levels) rssAtLast = ResidentKb(child);
        // Every tenth level, to tell a steady climb (a leak) from a step (a bigger scene).
        if (starts > 1 && (starts - 1) / 10 > static_cast<int>(series.size())) series.push_back(ResidentKb(child));
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::printf("levels reached %d in %.0f s; resident memory after level 10: %ld KB, after level %d: %ld KB", starts,
                seconds, rssAt11, levels, rssAtLast);
    if (rssAt11 > 0 && rssAtLast > 0) std::printf(" (%+.1f %%)", 100.0 * (rssAtLast - rssAt11) / rssAt11);
    if (rssPastCampaign > 0 && rssAtLast > 0)
        std::printf("\nafter level %d, ten past the %d of the campaign: %ld KB (%+.1f %% by level %d)", campaign + 10,
                    campaign, rssPastCampaign, 100.0 * (rssAtLast - rssPastCampaign) / rssPastCampaign, levels);
    std::printf("\nresident KB after levels 10, 20, ...:");
    for (long kb : series) std::printf(" %ld", kb);
    std::printf("\n");
    for (const auto& [text, count] : errors) std::printf("error line x%d: %s\n", count, text.c_str());
    bool ok = starts >= levels && rssAtLast > 0 && rssAtLast <= rssAt11 * 1.05;
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
