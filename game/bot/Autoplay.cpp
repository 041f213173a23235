#include "game/bot/Autoplay.h"

#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/frame/CurrentLevel.h"
#include "game/player/PlayerAim.h"
#include "game/ui/Interface.h"

namespace game {

Autoplay* Autoplay::Launch(bool untilFinished) {
    GameObject* go = GameObject::Create("Autoplay");
    DontDestroyOnLoad(go);
    auto* bot = go->AddComponent<Autoplay>();
    bot->_untilFinished = untilFinished;
    return bot;
}

float Autoplay::Held(bool condition, float& since) {
    if (!condition) {
        since = -1;
        return 0;
    }
    if (since < 0) since = Time::unscaledTime();
    return Time::unscaledTime() - since;
}

void Autoplay::TapAt(Vector2 p) {
    Input::QueuePointer(PointerPhase::Down, p);
    Input::QueuePointer(PointerPhase::Up, p);
}

void Autoplay::Update() {
    // A new level is a new level object, even when it draws the same scene as the last one
    // (levels past the last scene are drawn from the level scenes again).
    CurrentLevel* level = FindObjectOfType<CurrentLevel>();
    if (level != _level.get()) {
        _level = level;
        _startSince = _aimSince = _resultSince = -1;
        _aimTapped = _resultTapped = false;
    }
    // A person taps roughly at the middle of the screen, a little below it.
    Vector2 middle{Input::screenWidth() * 0.5f, Input::screenHeight() * 0.45f};

    bool startShown = FindObjectOfType<StartPanel>() != nullptr;
    if (Held(startShown, _startSince) >= _startPause) {
        TapAt(middle);
        _startSince = Time::unscaledTime() + 1.0f;  // give the level a second to take it
        return;
    }

    PlayerAim* aim = FindObjectOfType<PlayerAim>();
    bool aiming = aim && aim->Aim();
    if (!aiming) _aimTapped = false;
    if (Held(aiming && !_aimTapped, _aimSince) >= _aimPause) {
        TapAt(middle);
        _aimTapped = true;
        return;
    }

    GameObject* button = FindGameObject("ContinueButton");
    bool resultShown = button && button->GetComponent<CustomButton>();
    if (!_untilFinished && !_resultTapped && Held(resultShown, _resultSince) >= _resultPause) {
        if (auto* rect = button->GetComponent<RectTransform>()) {
            TapAt(rect->ScreenCenter());
            _resultTapped = true;
        }
    }
}

}  // namespace game
