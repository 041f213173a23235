// Settings survive kills: a child stores progress the way the game does (PlayerPrefs::SetInt,
// one atomic replace of prefs.json per store) as fast as it can, and is killed with SIGKILL at a
// random moment; then prefs.json must be a whole file holding the last value stored or the one
// before it, never less than what the child started from. Repeated 1,000 times by default.
//   bench_prefs_kill [KILLS] [MAX_DELAY_US]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Prefs.h"

namespace fs = std::filesystem;

namespace {

// The stored level, or -1 when prefs.json is not one whole {"CurrentLevel": N} file.
long ReadStored(const fs::path& file, bool& exists) {
    exists = fs::exists(file);
    if (!exists) return 0;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || doc.size() != 1 || !doc["CurrentLevel"].is_number_integer()) return -1;
    if (text.str() != "{\"CurrentLevel\": " + std::to_string(doc["CurrentLevel"].get<long>()) + "}\n") return -1;
    return doc["CurrentLevel"].get<long>();
}

[[noreturn]] void StoreForEver(const fs::path& dir) {
    engine::PlayerPrefs::Open(dir.string());
    int level = engine::PlayerPrefs::GetInt("CurrentLevel", 0);
    for (;;) engine::PlayerPrefs::SetInt("CurrentLevel", ++level);
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int maxDelayUs = argc > 2 ? std::atoi(argv[2]) : 20000;
    fs::path dir = fs::temp_directory_path() / ("tetherline_kill_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";

    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> delay(0, maxDelayUs);
    long before = 0;
    int broken = 0, wentBack = 0, tempLeft = 0;
    std::vector<double> storesPerMs;
    for (int k = 0; k < kills; ++k) {
        pid_t child = ::fork();
        if (child == 0) StoreForEver(dir);
        int waitUs = delay(rng);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (fs::exists(dir / "prefs.json.tmp")) ++tempLeft;  // the next Open clears it away
        bool exists = false;
        long stored = ReadStored(file, exists);
        if (stored < 0) {
            ++broken;
            std::printf("kill %d after %d us: prefs.json is not a whole file\n", k, waitUs);
            continue;
        }
        if (stored < before) {
            ++wentBack;
            std::printf("kill %d after %d us: stored %ld, less than the %ld it started from\n", k, waitUs, stored, before);
        }
        if (ms > 0) storesPerMs.push_back(static_cast<double>(stored - before) / ms);
        before = stored;
    }
    std::sort(storesPerMs.begin(), storesPerMs.end());
    double median = storesPerMs.empty() ? 0 : storesPerMs[storesPerMs.size() / 2];
    std::printf("kills %d (random moments 0..%d us), whole files %d, broken %d, went back %d, temp files left %d\n",
                kills, maxDelayUs, kills - broken, broken, wentBack, tempLeft);
    std::printf("stores made in all %ld; median stores per ms between kills %.2f\n", before, median);
    fs::remove_all(dir);
    return broken == 0 && wentBack == 0 ? 0 : 1;
}
