#include "game/frame/Sound.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Prefs.h"

namespace game {

using engine::Audio;
using engine::AudioClock;
using engine::SoundDef;

namespace {

struct SoundInfo {
    const char* clip;     // asset path
    AudioClock clock;
    float volume;         // the mix: each sound's level against the others
    float minInterval;    // real seconds: a burst of the same moment sounds once
    float pitchSpread;    // ± fraction of random pitch, so repeats do not sound stamped out
};

// In the order of Sound.
constexpr SoundInfo kSounds[] = {
    {"sounds/HookShot", AudioClock::Game, 0.80f, 0.05f, 0.03f},
    {"sounds/HookCatch", AudioClock::Game, 0.75f, 0.05f, 0.04f},
    {"sounds/RopeOut", AudioClock::Game, 0.45f, 0.05f, 0.02f},
    {"sounds/Blow", AudioClock::Game, 0.90f, 0.04f, 0.06f},
    {"sounds/BodyLand", AudioClock::Game, 0.70f, 0.08f, 0.10f},
    {"sounds/Throw", AudioClock::Game, 0.70f, 0.05f, 0.05f},
    {"sounds/Gun", AudioClock::Game, 0.75f, 0.03f, 0.04f},
    {"sounds/Shotgun", AudioClock::Game, 0.85f, 0.05f, 0.03f},
    {"sounds/Knife", AudioClock::Game, 0.65f, 0.04f, 0.06f},
    {"sounds/Axe", AudioClock::Game, 0.70f, 0.04f, 0.05f},
    {"sounds/Explosion", AudioClock::Game, 1.00f, 0.05f, 0.04f},
    {"sounds/PropBreak", AudioClock::Game, 0.75f, 0.05f, 0.06f},
    {"sounds/SlowMotion", AudioClock::Real, 0.55f, 0.50f, 0.0f},
    {"sounds/Win", AudioClock::Real, 0.80f, 0.50f, 0.0f},
    {"sounds/Defeat", AudioClock::Real, 0.80f, 0.50f, 0.0f},
    {"sounds/UiTap", AudioClock::Real, 0.55f, 0.03f, 0.0f},
};
static_assert(sizeof(kSounds) / sizeof(kSounds[0]) == static_cast<size_t>(Sound::UiTap) + 1,
              "one entry per sound moment");

constexpr const char* kMusicClip = "sounds/Music";
constexpr float kMusicVolume = 0.22f;

engine::VoiceId gMusic = 0;

// Made before main: the settings take a string key, and a sound played in a frame allocates nothing.
const std::string gSoundKey = kSoundKey;

// Its own generator: drawing pitches from the shared one would change which way the game's
// random choices fall, and levels are seeded to play the same every time.
float Spread(float fraction) {
    static uint32_t state = 0x9e3779b9u;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const float unit = static_cast<float>(state & 0xffffff) / float(0xffffff);  // 0..1
    return 1.0f + fraction * (2.0f * unit - 1.0f);
}

}  // namespace

void PlaySound(Sound sound, float volume) {
    const auto index = static_cast<size_t>(sound);
    if (index >= std::size(kSounds) || !(volume > 0.0f) || !SoundOn()) return;
    const SoundInfo& info = kSounds[index];
    SoundDef def;
    def.volume = info.volume * (volume < 1.0f ? volume : 1.0f);
    def.clock = info.clock;
    def.minInterval = info.minInterval;
    def.pitch = info.pitchSpread > 0 ? Spread(info.pitchSpread) : 1.0f;
    Audio::Play(info.clip, def);
}

bool SoundOn() { return engine::PlayerPrefs::GetInt(gSoundKey, 1) != 0; }

void SetSoundOn(bool on) {
    engine::PlayerPrefs::SetInt(gSoundKey, on ? 1 : 0);
    if (!on) {
        Audio::StopAll();
        gMusic = 0;
        return;
    }
    StartMusic();
}

void StartMusic() {
    if (!SoundOn() || Audio::IsPlaying(gMusic)) return;
    SoundDef def;
    def.volume = kMusicVolume;
    def.clock = AudioClock::Real;
    def.loop = true;
    gMusic = Audio::Play(kMusicClip, def);
}

}  // namespace game
