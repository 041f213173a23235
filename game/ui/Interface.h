#pragma once
// The level's screen interface: the level number, the start and dark panels, and the result
// screen with its button. It reacts only to the level channel's start, win and defeat.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/ActionList.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {
using namespace engine;

/// Shows and hides one interface element with its animation controller's triggers.
class InterfaceAnimator : public Component {
public:
    /// Sets the show trigger; an element without a controller shows nothing and does not fail.
    void Show();
    /// Sets the hide trigger, looking the controller up again when none is known yet.
    void Hide();
    void Start() override;

    std::string _showParametr = "Show";  // empty: no show animation
    std::string _hideParametr = "Hide";  // empty: no hide animation
    Ref<Animator> _animator;
};

/// A button that sinks while held down and calls its action list when clicked.
class CustomButton : public Component {
public:
    /// The action list becomes `events` and the label `text`.
    void SetButton(const std::string& text, const ActionList& events);
    void SetClickedSprite(Sprite* sprite) { _clickedSprite = sprite; }
    bool IgnorePress() const { return _ignorePress; }
    void IgnorePress(bool value) { _ignorePress = value; }
    Image* ButtonImage() const { return _buttonImage.get(); }

    void Awake() override;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

    Ref<Sprite> _clickedSprite;   // none: the picture stays while held
    float _pressingDepth = 4.0f;  // screen pixels along the button's own down axis
    ActionList _actions;
    Ref<Text> _text;
    Ref<Image> _buttonImage;
    Ref<Sprite> _defaultSprite;
    Ref<RectTransform> _selfRTransform;

protected:
    void PrepareForScene() override;

private:
    bool _ignorePress = false;
    bool _pressed = false;  // sunk by a press whose release has not come yet
};

/// Drawn over the other elements for the first 0.7 s of game time, then under them.
class DarkPanel : public Component {
public:
    /// Back to the front (for action lists and animation events).
    void SetForward();
    void Start() override;

private:
    Routine CorSetIndex(int index, float delay);
};

/// Goes away with the first tap of the level.
class StartPanel : public Component {
public:
    void OnStartLevel();
    void Start() override;
    void OnDestroy() override;

private:
    bool _subscribed = false;
};

/// The level interface's controller.
class Interface : public Component {
public:
    void OnStart();
    void OnWin();
    void OnDefeat();
    void Start() override;
    void OnDestroy() override;

    std::vector<Ref<InterfaceAnimator>> _winElements;
    std::vector<Ref<InterfaceAnimator>> _loseElements;
    Ref<Text> _levelText;
    Ref<Text> _resultText;
    Ref<CustomButton> _continueButton;
    ActionList _defeatActions;
    ActionList _winActions;
    ActionList _startActions;

private:
    void ShowResult(const std::vector<Ref<InterfaceAnimator>>& elements, const char* buttonText,
                    const ActionList& actions, const char* resultText);
    bool _subscribed = false;
};

}  // namespace game
