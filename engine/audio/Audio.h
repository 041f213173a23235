#pragma once
// The world's sound. AudioSystem owns one mixer per world: with a sound card open the card pulls
// from it; otherwise (headless runs, tests, no device) each frame moves its voices on by the
// frame's real time without making a sound, or keeps the samples when a test captures them.
// Audio is what game code calls: clips by asset path, on the game or the real clock. A world has
// sound once it has its AudioSystem (World::System<AudioSystem>(), made by the program for every
// run and by tests that listen), made before its frames: Audio never makes one itself.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"

namespace engine {

class AudioDevice;

/// How a clip is played.
struct SoundDef {
    float volume = 1.0f;                 // 0..1
    float pitch = 1.0f;                  // playback rate before the time scale
    AudioClock clock = AudioClock::Game;  // Game: follows the time scale; Real: the interface's
    bool loop = false;
    float minInterval = 0.0f;            // real seconds: a restart of the same clip sooner is dropped
};

class AudioSystem : public WorldSystem {
public:
    AudioSystem();
    ~AudioSystem() override;

    /// Plays through the default sound card from now on; false and one log line when there is none
    /// (the world then plays silently, as headless).
    bool OpenDevice();
    bool HasDevice() const { return device_ != nullptr; }
    /// Keeps every frame's mixed samples from now on (tests); only without a device.
    void StartCapture();
    /// Interleaved stereo frames kept since StartCapture.
    const std::vector<float>& Captured() const { return captured_; }

    VoiceId Play(std::string_view clipPath, const SoundDef& def);
    Mixer& mixer() { return mixer_; }

    /// Once per frame, after LateUpdate: the time scale and the master volume reach the mixer,
    /// and without a device the frame's real time is mixed or skipped.
    void Render() override;

    static constexpr int kSampleRate = 44100;

private:
    Mixer mixer_{kSampleRate};
    std::unique_ptr<AudioDevice> device_;
    bool capture_ = false;
    std::vector<float> captured_;
    double owedFrames_ = 0;  // fractions of an output frame carried from frame to frame
    struct Clip {
        std::shared_ptr<const ClipSamples> data;  // null: missing or unreadable, reported once
        double lastStart = -1e9;                  // real seconds
    };
    struct PathHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Each path is looked up in the asset store once; later plays allocate nothing.
    std::unordered_map<std::string, Clip, PathHash, std::equal_to<>> clips_;
};

class Audio {
public:
    /// Starts the clip at this asset path ("sounds/HookShot") in the current world; 0 when muted,
    /// in a world without sound, within `minInterval`, or when the clip does not load (one error
    /// per path).
    static VoiceId Play(std::string_view clipPath, const SoundDef& def = {});
    static void Stop(VoiceId voice);
    static void StopAll();
    static bool IsPlaying(VoiceId voice);

    /// --mute: nothing starts for the rest of the run, and what plays goes silent.
    static void SetMuted(bool muted);
    static bool muted();
};

/// Registers the ".wav" clip loader with the asset store.
void RegisterAudioTypes();

}  // namespace engine
