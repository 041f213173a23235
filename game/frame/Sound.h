#pragma once
// The game's sounds, started by name of the moment they belong to. Game sounds follow the game's
// time scale (slowed in slow motion); the interface's tap and the win and defeat stings play in
// real time. Safe to call headless and with no audio device: then nothing plays.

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

void PlaySound(Sound sound, float volume = 1.0f);

}  // namespace game
