/*
 * Starts clips by asset path and moves the mixer on once per frame. The static Audio calls find
 * the current world's AudioSystem and do nothing without one; AudioSystem::Play looks up the clip
 * and hands a voice to the mixer. Render then passes on the time scale and mute state and, when no
 * device is open, mixes or skips the frame's share of samples itself.
 */
#include "engine/audio/Audio.h"

#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

bool gMuted = false;

// Found, never made here: a sound played inside a frame phase must not add a system to the list
// the world is walking.
AudioSystem* CurrentSystem() {
    World* world = World::TryCurrent();
    return world ? world->FindSystem<AudioSystem>() : nullptr;
}

}  // namespace

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    device_.reset();  // the card stops pulling before the mixer goes
}

bool AudioSystem::OpenDevice() {
    if (device_) return true;
    std::string error;
    device_ = AudioDevice::Open(mixer_, error);
    if (!device_) Log::Info("audio: no sound device (" + error + "), playing without sound");
    return device_ != nullptr;
}

void AudioSystem::StartCapture() {
    if (device_) {
        Log::Error("audio: cannot capture while a sound device plays");
        return;
    }
    capture_ = true;
}

VoiceId AudioSystem::Play(std::string_view clipPath, const SoundDef& def) {
    auto it = clips_.find(clipPath);
    if (it == clips_.end()) {
        const std::string path(clipPath);
        std::string error;
        Clip clip;
        if (auto* asset = dynamic_cast<AudioClip*>(Assets::Load(path, typeid(AudioClip), error))) clip.data = asset->data();
        else Log::Error("audio: " + path + ": " + (error.empty() ? "no such clip" : error));
        // A failed load is stored too, with null data, so later plays of that path return 0
        // without another load or error line.
        it = clips_.emplace(path, std::move(clip)).first;
    }
    Clip& clip = it->second;
    if (!clip.data) return 0;
    if (def.minInterval > 0) {
        const double now = World::Current().clock().realtimeSinceStartup;
        // A dropped start leaves lastStart alone, so repeated calls can't push the next allowed
        // start further away. The small slack keeps rounding from refusing a start exactly on the
        // interval.
        if (now - clip.lastStart < def.minInterval - 1e-6) return 0;
        clip.lastStart = now;
    }
    VoiceDef voice;
    voice.clip = clip.data;
    voice.name = it->first;
    voice.volume = def.volume;
    voice.pitch = def.pitch;
    voice.clock = def.clock;
    voice.loop = def.loop;
    return mixer_.Play(voice);
}

void AudioSystem::Render() {
    World& world = World::Current();
    mixer_.SetTimeScale(world.clock().timeScale);
    mixer_.SetMasterVolume(gMuted ? 0.0f : 1.0f);
    if (device_) return;
    // Carries the fraction over so that sound time doesn't drift from real time. At 44100 Hz a
    // frame of 1/144 s owes 306.25: three frames give 306 and the fourth 307. The slack below lets
    // a sum a hair under a whole number count as whole.
    owedFrames_ += world.clock().unscaledDeltaTime * mixer_.sampleRate();
    const int frames = static_cast<int>(std::floor(owedFrames_ + 1e-6));
    if (frames <= 0) return;
    owedFrames_ -= frames;
    if (!capture_) {
        mixer_.Skip(frames);
        return;
    }
    const size_t at = captured_.size();
    captured_.resize(at + 2 * static_cast<size_t>(frames));
    mixer_.Mix(captured_.data() + at, frames);
}

VoiceId Audio::Play(std::string_view clipPath, const SoundDef& def) {
    if (gMuted) return 0;
    AudioSystem* system = CurrentSystem();
    return system ? system->Play(clipPath, def) : 0;
}

void Audio::Stop(VoiceId voice) {
    if (AudioSystem* system = CurrentSystem()) system->mixer().Stop(voice);
}

void Audio::StopAll() {
    if (AudioSystem* system = CurrentSystem()) system->mixer().StopAll();
}

bool Audio::IsPlaying(VoiceId voice) {
    AudioSystem* system = CurrentSystem();
    return system && system->mixer().IsPlaying(voice);
}

void Audio::SetMuted(bool muted) {
    // Set before StopAll, so Audio::Play already refuses new voices while the old ones are
    // stopped.
    gMuted = muted;
    if (muted) StopAll();
}

bool Audio::muted() { return gMuted; }

void RegisterAudioTypes() { Assets::RegisterLoader(typeid(AudioClip), {".wav"}, AudioClip::LoadFile); }

}  // namespace engine
