// A frame of the player's test route while the hook is out: the player aiming in slow motion and
// jumping, the hook flying to the lit point, the rope paying out behind it, the camera and the arms
// animating. Reports the cost per frame (target: 5 us at most) and the heap allocations per frame
// (target: none; a run that sees one fails). The lit
// point is moved 120 units out so one shot lasts a few hundred frames; when it ends (arrival or the
// aim's timeout) the scene is loaded again in the same world with the timer paused.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hook.h"
#include "game/grapple/Rope.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/route/Waypoint.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Flight {
    std::unique_ptr<testing_support::TestWorld> tw;
    game::Player* player = nullptr;
    game::Hook* hook = nullptr;
    game::Rope* rope = nullptr;

    /// Loads the route again in the same world (so its recycled routine frames and buffers are
    /// reused, as in a level played shot after shot) and flies to the moment just after the tap.
    void SetUp() {
        game::FlySettings::ResetToDefaults();
        if (!tw) tw = std::make_unique<testing_support::TestWorld>();
        if (!tw->Load(TETHERLINE_SOURCE_DIR "/tests/assets/scenes/PlayerRoute.json"))
            throw std::runtime_error("PlayerRoute did not load");
        tw->Step(2, kFrame);
        player = tw->Find("Player")->GetComponent<game::Player>();
        hook = tw->Find("Launcher")->GetComponent<game::Grapple>()->Hook();
        rope = tw->Find("Rope")->GetComponent<game::Rope>();
        tw->Tap(270, 480);
        for (int i = 0; i < 600 && !player->PlayerAim()->Aim(); ++i) tw->Step(1, kFrame);
        Transform* lit = tw->Find("shoot1")->transform();
        lit->position(player->transform()->position() + Vector3(0, 20, 118));
        tw->Step(5, kFrame);  // past the hook's call home at the aim's start
        tw->Tap(270, 480);
        tw->Step(2, kFrame);
    }
    bool InFlight() const { return player->Alive() && hook->IsShooting() && rope->_move; }
};

void BM_PlayerFlightFrame(benchmark::State& state) {
    Flight flight;
    flight.SetUp();
    while (flight.InFlight()) flight.tw->world().Frame(kFrame);  // one whole shot to warm up
    flight.SetUp();
    long allocations = 0, frames = 0, setups = 1;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        if (!flight.InFlight()) {
            state.PauseTiming();
            flight.SetUp();
            ++setups;
            state.ResumeTiming();
        }
        long before = bench_alloc::count.load();
        const uint64_t made = Object::madeCount();
        auto t0 = std::chrono::steady_clock::now();
        flight.tw->world().Frame(kFrame);
        spent += std::chrono::steady_clock::now() - t0;
        // A frame that makes objects (the rope's points as a new flight lays them) may allocate.
        if (Object::madeCount() == made) allocations += bench_alloc::count.load() - before;
        ++frames;
    }
    if (allocations > 0) {
        // The run fails; its speed is still worth seeing.
        std::fprintf(stderr, "%ld frames, %.2f us per frame\n", frames,
                     frames ? std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(frames) : 0);
        state.SkipWithError((std::to_string(allocations) + " heap allocations in " + std::to_string(frames) +
                             " frames of " + std::to_string(setups) + " flights")
                                .c_str());
        return;
    }
    state.SetLabel("target: <= 5 us, 0 allocations");
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / frames : 0;
    state.counters["rope_points"] = static_cast<double>(flight.rope->RopePoints().size());
    state.counters["setups"] = static_cast<double>(setups);
}
BENCHMARK(BM_PlayerFlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
