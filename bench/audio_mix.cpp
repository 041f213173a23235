// The sound's cost per frame of play at 60 frames a second (735 output frames at 44.1 kHz):
//   BM_MixFrame/N     mixing N voices (the sound card's thread does this); a frame lasts 16.7 ms
//   BM_SkipFrame/N    moving N voices on without making samples (headless runs)
//   BM_PlaySound/S    a game moment started, steady state, in a world with sound (S = 1) and in
//                     one without (S = 0: the benchmarks and tests that do not listen);
//                     allocs_per_play counts operator new calls (target: 0; a run that sees one fails)
// Voices are the game's own clips, half on the game clock at the aim's time scale (0.4).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "game/frame/Sound.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

constexpr int kFrameSamples = AudioSystem::kSampleRate / 60;

std::vector<std::shared_ptr<const ClipSamples>> GameClips() {
    std::vector<std::shared_ptr<const ClipSamples>> clips;
    for (const char* name : {"Explosion", "Defeat", "Win", "SlowMotion", "Shotgun", "PropBreak"})
        if (auto* clip = Assets::Load<AudioClip>(std::string("sounds/") + name)) clips.push_back(clip->data());
    return clips;
}

/// A mixer with `voices` long-playing voices (looped so the count holds through the run).
void Fill(Mixer& mixer, int voices, const std::vector<std::shared_ptr<const ClipSamples>>& clips) {
    mixer.SetTimeScale(0.4f);
    for (int i = 0; i < voices; ++i) {
        VoiceDef v;
        v.clip = clips[i % clips.size()];
        v.name = "bench";
        v.clock = i % 2 ? AudioClock::Game : AudioClock::Real;
        v.pitch = 1.0f + 0.01f * float(i % 5);
        v.loop = true;
        mixer.Play(v);
    }
}

void BM_MixFrame(benchmark::State& state) {
    testing_support::TestWorld world;
    const auto clips = GameClips();
    if (clips.empty()) {
        state.SkipWithError("the game's sounds did not load");
        return;
    }
    Mixer mixer(AudioSystem::kSampleRate);
    Fill(mixer, int(state.range(0)), clips);
    std::vector<float> out(2 * kFrameSamples);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrameSamples);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = double(mixer.VoiceCount());
}
BENCHMARK(BM_MixFrame)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_SkipFrame(benchmark::State& state) {
    testing_support::TestWorld world;
    const auto clips = GameClips();
    if (clips.empty()) {
        state.SkipWithError("the game's sounds did not load");
        return;
    }
    Mixer mixer(AudioSystem::kSampleRate);
    Fill(mixer, int(state.range(0)), clips);
    for (auto _ : state) mixer.Skip(kFrameSamples);
    state.counters["voices"] = double(mixer.VoiceCount());
}
BENCHMARK(BM_SkipFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_PlaySound(benchmark::State& state) {
    testing_support::TestWorld world;
    if (state.range(0)) world.world().System<AudioSystem>();
    game::PlaySound(game::Sound::Blow);  // the clip's first use loads it
    world.Step();
    long allocs = 0, plays = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.Step(3);  // past the moment's minimum interval of repeats
        state.ResumeTiming();
        const long before = bench_alloc::count.load();
        game::PlaySound(game::Sound::Blow);
        allocs += bench_alloc::count.load() - before;
        ++plays;
    }
    if (allocs > 0) state.SkipWithError((std::to_string(allocs) + " heap allocations in the measured plays").c_str());
    state.counters["allocs_per_play"] = plays ? double(allocs) / double(plays) : 0;
    auto* audio = world.world().FindSystem<AudioSystem>();
    state.counters["voices"] = audio ? double(audio->mixer().VoiceCount()) : 0;
}
BENCHMARK(BM_PlaySound)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
