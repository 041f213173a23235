#pragma once
// The game's sounds, started by name of the moment they belong to. Game sounds follow the game's
// time scale (slowed in slow motion); the interface's tap, the slow-motion swell, the win and
// defeat stings and the music play in real time. Safe to call headless and with no audio device:
// then nothing is heard. The player's sound setting lives in prefs.json under kSoundKey.

namespace game {

enum class Sound {
    HookShot,
    HookCatch,
    RopeOut,
    Blow,
    BodyLand,
    Throw,
    Gun,
    Shotgun,
    Knife,
    Axe,
    Explosion,
    PropBreak,
    SlowMotion,
    Win,
    Defeat,
    UiTap,
};

/// Starts the sound of this moment; `volume` 0..1 scales its own level. Nothing with sound off.
void PlaySound(Sound sound, float volume = 1.0f);

/// The program's own setting (1 on, 0 off; absent is on), beside the game's "CurrentLevel".
inline constexpr const char* kSoundKey = "tetherline.sound";
/// Whether the player has sound on.
bool SoundOn();
/// Stores the setting at once; off silences what plays, on starts the music again.
void SetSoundOn(bool on);
/// Starts the quiet music loop unless it already plays in this world or sound is off.
void StartMusic();

}  // namespace game
