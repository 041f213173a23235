/*
 * Adds up how long nested scopes run in each phase of a frame, and turns the kept frames into
 * percentile figures in microseconds. BeginFrame zeroes the current frame's array, closing scopes
 * add to it, and EndFrame appends a copy to the list with the whole frame's time as one extra
 * column. Rows and Table work from that list alone. All of this lives in one State without a lock,
 * so scopes and frame calls belong on a single thread.
 */
#include "engine/core/FrameProfile.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

constexpr size_t kPhases = static_cast<size_t>(FrameProfile::Phase::Count);
constexpr int kDeepest = 16;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct State {
    std::array<int64_t, kPhases> frame{};  // this frame's nanoseconds per phase
    std::array<int64_t, kDeepest> inner{};  // nanoseconds of the scopes inside each open scope
    int depth = 0;
    int64_t frameStart = 0;
    bool inFrame = false;
    // Every kept frame: its phases and then its whole time, in nanoseconds.
    std::vector<std::array<int64_t, kPhases + 1>> frames;
};

State& S() {
    static State s;
    return s;
}

double Percentile(std::vector<int64_t>& v, double q) {
    if (v.empty()) return 0;
    // The nearest-rank percentile: the smallest value at least q of the frames do not exceed.
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    // A q of 0 would give rank 0, and rank - 1 would then wrap around.
    rank = std::clamp<size_t>(rank, 1, v.size());
    std::nth_element(v.begin(), v.begin() + static_cast<long>(rank - 1), v.end());
    return static_cast<double>(v[rank - 1]) / 1000.0;
}

}  // namespace

void FrameProfile::Enable(bool on) {
    enabled_ = on;
    // A season of frames is reserved at once, so that profiling does not allocate every frame.
    if (on && S().frames.capacity() == 0) S().frames.reserve(1 << 16);
}

void FrameProfile::Reset() {
    State& s = S();
    s.frames.clear();
    s.frame.fill(0);
    s.depth = 0;
    s.inFrame = false;
}

void FrameProfile::Scope::Open(Phase phase) {
    State& s = S();
    // A scope refused here keeps open_ false, so its destructor skips Close and depth stays
    // balanced. Its time remains with the scope around it.
    if (s.depth >= kDeepest) return;
    s.inner[static_cast<size_t>(s.depth++)] = 0;
    phase_ = phase;
    start_ = Now();
    open_ = true;
}

void FrameProfile::Scope::Close() {
    State& s = S();
    const int64_t spent = Now() - start_;
    // Scopes must close in reverse order of opening, since the top slot is taken to be this
    // scope's own. If an outer scope lasts 10 ms and an inner one 4 ms, the inner adds 4 to its
    // phase and to the outer's slot, and the outer adds only 10 - 4 = 6 to its own.
    const int64_t inner = s.inner[static_cast<size_t>(--s.depth)];
    s.frame[static_cast<size_t>(phase_)] += spent - inner;
    if (s.depth > 0) s.inner[static_cast<size_t>(s.depth - 1)] += spent;
}

void FrameProfile::BeginFrame() {
    if (!enabled_) return;
    State& s = S();
    s.frame.fill(0);
    s.frameStart = Now();
    s.inFrame = true;
}

void FrameProfile::EndFrame() {
    State& s = S();
    // Without a BeginFrame made while profiling was on, there is no start time to measure from, so
    // nothing is kept.
    if (!enabled_ || !s.inFrame) return;
    s.inFrame = false;
    std::array<int64_t, kPhases + 1> kept{};
    std::copy(s.frame.begin(), s.frame.end(), kept.begin());
    kept[kPhases] = Now() - s.frameStart;
    s.frames.push_back(kept);
}

const char* FrameProfile::NameOf(Phase phase) {
    // The names stand in the order of Phase; a new phase needs its name at the same place.
    static const char* const kNames[kPhases] = {"physics",   "scripts",         "routines", "animation",
                                                "interface", "building the frame", "drawing"};
    return static_cast<size_t>(phase) < kPhases ? kNames[static_cast<size_t>(phase)] : "frame";
}

int FrameProfile::frames() { return static_cast<int>(S().frames.size()); }

std::vector<FrameProfile::Row> FrameProfile::Rows() {
    const State& s = S();
    std::vector<Row> rows;
    std::vector<int64_t> values(s.frames.size());
    // The loop runs one past the phases: column kPhases holds whole frames, and NameOf gives
    // "frame" for it.
    for (size_t k = 0; k <= kPhases; ++k) {
        // The buffer is refilled for each column, so the reordering done by Percentile never mixes
        // up frames.
        for (size_t f = 0; f < s.frames.size(); ++f) values[f] = s.frames[f][k];
        Row row;
        row.name = NameOf(static_cast<Phase>(k));
        row.median = Percentile(values, 0.5);
        row.p95 = Percentile(values, 0.95);
        row.p99 = Percentile(values, 0.99);
        row.max = values.empty() ? 0 : static_cast<double>(*std::max_element(values.begin(), values.end())) / 1000.0;
        rows.push_back(row);
    }
    return rows;
}

std::string FrameProfile::Table() {
    char line[160];
    std::snprintf(line, sizeof line, "profile of %d frames, microseconds per frame:\n", frames());
    std::string out = line;
    std::snprintf(line, sizeof line, "%-20s %10s %10s %10s %10s\n", "phase", "median", "p95", "p99", "max");
    out += line;
    for (const Row& r : Rows()) {
        std::snprintf(line, sizeof line, "%-20s %10.1f %10.1f %10.1f %10.1f\n", r.name.c_str(), r.median, r.p95, r.p99,
                      r.max);
        out += line;
    }
    return out;
}

}  // namespace engine
