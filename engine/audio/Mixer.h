#pragma once
// The mixer: voices of clips summed into interleaved stereo float frames. It knows no device:
// the sound card's callback, the silent driver of headless runs and tests all pull from it the
// same way. Voices on the game clock play at the time scale (slower and lower in slow motion,
// held at 0); voices on the real clock ignore it. Every call may come from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class AudioClock { Game, Real };

/// How a voice plays.
struct VoiceDef {
    std::shared_ptr<const ClipSamples> clip;
    std::string_view name;             // for the list of starts; must outlive the mixer (the
                                       // world's audio system keeps its clip paths for good)
    float volume = 1.0f;               // 0..1 gain
    float pitch = 1.0f;                // playback rate before the time scale; 1 is as recorded
    AudioClock clock = AudioClock::Game;
    bool loop = false;
};

/// A started voice; 0 is none. Unique across every mixer of the run.
using VoiceId = uint32_t;

class Mixer {
public:
    /// Output frames per second; usually 44100.
    explicit Mixer(int sampleRate = 44100);

    /// Starts a voice; its first sample is the first frame of the next Mix or Skip. 0 without a
    /// clip or with an empty one. The oldest voice makes way once kMaxVoices are playing.
    VoiceId Play(const VoiceDef& def);
    void Stop(VoiceId voice);
    void StopAll();
    bool IsPlaying(VoiceId voice) const;
    int VoiceCount() const;

    /// The rate of game-clock voices; usually the world's time scale (0 holds them, silent).
    void SetTimeScale(float scale);
    /// Gain on everything; 0 silences the output without stopping voices.
    void SetMasterVolume(float volume);

    /// Writes `frames` stereo frames (2 × frames floats, left then right), overwriting `out`.
    void Mix(float* out, int frames);
    /// Moves every voice on by `frames` as Mix would, without making samples (a silent output).
    void Skip(int frames);

    int sampleRate() const { return sampleRate_; }
    /// Output frames mixed or skipped since the mixer was made.
    int64_t framesDone() const;

    struct Start {
        std::string_view name;
        int64_t frame;  // output frame of its first sample
    };
    /// The newest starts, oldest first (at most kKeptStarts).
    std::vector<Start> Starts() const;

    static constexpr int kMaxVoices = 32;
    static constexpr size_t kKeptStarts = 256;

private:
    struct Voice {
        VoiceDef def;
        VoiceId id = 0;
        double position = 0;  // clip frames, fractional
        float fade = 1.0f;    // below 1: stopping, fading out towards 0
    };
    void Advance(int frames, float* out);
    void MixVoice(Voice& v, double step, int frames, float* out);
    void SkipVoice(Voice& v, double step, int frames);
    double StepOf(const Voice& v) const;

    mutable std::mutex mutex_;
    int sampleRate_;
    std::vector<Voice> voices_;
    float timeScale_ = 1.0f;
    float master_ = 1.0f;
    int64_t framesDone_ = 0;
    std::vector<Start> starts_;
};

}  // namespace engine
