/*
 * Keeps the speaker picture in step with the stored sound setting, which Show reads afresh each
 * time.
 */
#include "game/ui/SoundToggle.h"

#include "engine/core/Registry.h"
#include "game/frame/Sound.h"

namespace game {

void SoundToggle::Start() {
    Show();
    StartMusic();
}

void SoundToggle::Toggle() {
    const bool on = !SoundOn();
    // Stored before the redraw, because Show picks the sprite from SoundOn.
    SetSoundOn(on);
    if (on) PlaySound(Sound::UiTap);
    Show();
}

void SoundToggle::Show() {
    if (!_icon) return;
    Sprite* sprite = SoundOn() ? _onSprite.get() : _offSprite.get();
    // Without a sprite for this state the previous picture stays.
    if (sprite) _icon->sprite(sprite);
}

void RegisterSoundTypes() {
    Types::Add<SoundToggle>("SoundToggle")
        .Field("_icon", &SoundToggle::_icon)
        .Field("_onSprite", &SoundToggle::_onSprite)
        .Field("_offSprite", &SoundToggle::_offSprite)
        .Method("Toggle", &SoundToggle::Toggle);
}

}  // namespace game
