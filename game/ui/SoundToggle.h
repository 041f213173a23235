#pragma once
// The start panel's sound switch: a speaker that shows the player's sound setting and flips it
// when clicked. The setting is stored at once, so it holds for every later level and run.
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace game {
using namespace engine;

class SoundToggle : public Component {
public:
    /// Flips the stored setting and the picture; the tap is heard when sound comes on.
    void Toggle();

    /// Shows the stored setting and starts the music when sound is on.
    void Start() override;
    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const PointerEventData&) override { Toggle(); }

    Ref<Image> _icon;       // none: the switch works unseen
    Ref<Sprite> _onSprite;
    Ref<Sprite> _offSprite;

private:
    void Show();
};

/// Registers the sound switch with the data loader.
void RegisterSoundTypes();

}  // namespace game
