// --frames on a 10 s clip of a fight at 540 x 960: the real program, headless, drawing every frame
// offscreen and writing it as a PNG, against the same run drawing nothing. Reports frames per wall
// second; the clip's own frame rate is 30, so a figure above 30 makes clips faster than real time.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kFps = 30;
constexpr int kSeconds = 10;

void Clip(benchmark::State& state, bool frames) {
    fs::path dir = fs::temp_directory_path() / ("tetherline_bench_frames_" + std::to_string(::getpid()));
    std::string command =
        std::string(TETHERLINE_BINARY) +
        " --headless --assets " TETHERLINE_ASSETS " --no-analytics --level 4 --autoplay --size 540x960 --fps " +
        std::to_string(kFps) + " --seconds " + std::to_string(kSeconds) + " --data-dir " + (dir / "data").string() +
        (frames ? " --frames " + (dir / "frames").string() : std::string()) + " >/dev/null 2>&1";
    for (auto _ : state) {
        fs::remove_all(dir);
        auto start = std::chrono::steady_clock::now();
        int status = std::system(command.c_str());
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        size_t written = 0;
        std::error_code ec;
        for (fs::directory_iterator it(dir / "frames", ec), end; !ec && it != end; it.increment(ec)) ++written;
        if (frames && written != size_t(kFps * kSeconds)) {
            state.SkipWithError("not every frame was written");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["frames_per_wall_s"] = kFps * kSeconds / wall;
    }
    fs::remove_all(dir);
}

void BM_ClipFrames(benchmark::State& state) { Clip(state, true); }
void BM_ClipWithoutFrames(benchmark::State& state) { Clip(state, false); }

BENCHMARK(BM_ClipFrames)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipWithoutFrames)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
