#pragma once
// What the "our frames against bare Bullet" benchmarks add up, and the tail they share: each of
// our frames timed between the bare copy's recordings with its heap allocations counted, the
// copy's replay timed and checked, then the counters. A frame that makes objects (a death's
// material copies, an effect) may allocate: its allocations are not counted, and the frames that
// did so are reported.
//   bench::Comparison run;
//   each iteration: run.Frame(copy, [&] { world.Frame(dt); }); ... if (!run.Replay(state, copy, physics, dt)) return;
//   at the end:     if (!run.Report(state, "target: ratio <= 1.15, 0 allocations")) return;
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/AllocationCounter.h"
#include "bench/BareWorld.h"
#include "engine/core/Object.h"

namespace bench {

struct Comparison {
    double ours = 0, bare = 0;  // seconds
    long measured = 0;          // our frames timed
    long counted = 0;           // those that made no object, whose allocations count
    long allocs = 0;            // operator new calls in the counted frames
    long makingObjects = 0;     // frames that made objects

    /// Times one of our frames (or physics steps), `frame`, between the copy's recordings.
    template <class F>
    void Frame(BareCopy& copy, F&& frame) {
        copy.RecordBefore();
        const long before = bench_alloc::count.load();
        const uint64_t made = engine::Object::madeCount();
        const auto t0 = std::chrono::steady_clock::now();
        frame();
        const auto t1 = std::chrono::steady_clock::now();
        if (engine::Object::madeCount() == made) {
            allocs += bench_alloc::count.load() - before;
            ++counted;
        } else {
            ++makingObjects;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        ++measured;
        copy.RecordAfter();
    }

    /// Plays the recorded frames in the copy and adds its seconds; false, with the run skipped
    /// and the reason given, when the two worlds are not comparable.
    bool Replay(benchmark::State& state, BareCopy& copy, engine::PhysicsWorld& physics, float dt) {
        std::string error;
        const double seconds = copy.Replay(physics, dt, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            return false;
        }
        bare += seconds;
        return true;
    }

    /// Fails a run that allocated in a frame making no object; otherwise the label and the
    /// counters ours_us and bare_us (microseconds per frame), ratio, allocs_per_frame and
    /// frames_making_objects. The caller adds its own counters after it.
    bool Report(benchmark::State& state, const std::string& target) {
        if (allocs > 0) {
            state.SkipWithError((std::to_string(allocs) + " heap allocations in the measured frames").c_str());
            return false;
        }
        const double frames = measured > 0 ? static_cast<double>(measured) : 1;
        state.SetLabel(target);
        state.counters["ours_us"] = ours / frames * 1e6;
        state.counters["bare_us"] = bare / frames * 1e6;
        state.counters["ratio"] = bare > 0 ? ours / bare : 0;
        state.counters["allocs_per_frame"] = counted ? static_cast<double>(allocs) / static_cast<double>(counted) : 0;
        state.counters["frames_making_objects"] = static_cast<double>(makingObjects);
        return true;
    }
};

}  // namespace bench
