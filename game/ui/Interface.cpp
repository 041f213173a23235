/*
 * Drives the level's screen elements from the start, win and defeat channels. Interface sends both
 * endings through ShowResult, which toggles the animated elements, gives the shared button its
 * label and actions, and writes the result text. The button later runs those actions when clicked.
 * DarkPanel and StartPanel work by themselves, one by sibling order and a timer, the other by the
 * first start event.
 */
#include "game/ui/Interface.h"

#include "engine/core/Log.h"
#include "game/frame/Handlers.h"
#include "game/frame/LevelManager.h"
#include "game/frame/Sound.h"

namespace game {

namespace {
// Far past the last sibling: SetSiblingIndex clamps it to the end.
constexpr int kFrontIndex = 100;
}  // namespace

// --- InterfaceAnimator -----------------------------------------------------------------------

void InterfaceAnimator::Start() {
    _animator = GetComponent<Animator>();
    // A missing controller is reported but not fatal: Show and Hide return without a trigger.
    if (!_animator) Log::Error("Animator doesn't exists on " + gameObject()->name());
}

void InterfaceAnimator::Show() {
    if (_showParametr.empty() || !_animator) return;
    _animator->SetTrigger(_showParametr);
}

void InterfaceAnimator::Hide() {
    if (_hideParametr.empty()) return;
    // ShowResult may hide an element before its Start has filled `_animator`, so the controller is
    // looked up here too.
    if (!_animator) _animator = GetComponent<Animator>();
    if (!_animator) return;
    _animator->SetTrigger(_hideParametr);
}

// --- CustomButton ----------------------------------------------------------------------------

void CustomButton::Awake() {
    _selfRTransform = GetComponent<RectTransform>();
    _buttonImage = GetComponent<Image>();
}

void CustomButton::PrepareForScene() {
    // Room for the result screen's actions, which SetButton copies in when a level ends (the
    // button wakes with its panel then).
    constexpr size_t kReservedActions = 8;
    // Eight is room, not a limit: a longer list makes the storage grow.
    _actions.actions.reserve(kReservedActions);
}

void CustomButton::SetButton(const std::string& text, const ActionList& events) {
    // Replaces the whole list, so a button reused for another result keeps none of its earlier
    // actions.
    _actions = events;
    if (_text) _text->text(text);
}

void CustomButton::OnPointerDown(const PointerEventData&) {
    if (_ignorePress) return;
    // Moves along the button's own axis: upright at y = 100 with a depth of 4, it sinks to 96, and
    // the release adds the 4 back.
    transform()->position(transform()->position() - transform()->up() * _pressingDepth);
    _pressed = true;
    if (_clickedSprite && _buttonImage) {
        // Saved on each press, so a picture changed between presses is the one that comes back.
        _defaultSprite = _buttonImage->sprite();
        _buttonImage->sprite(_clickedSprite.get());
    }
}

void CustomButton::OnPointerUp(const PointerEventData&) {
    if (_ignorePress) return;
    // Only a press that sank it raises it: a press made while presses were ignored left it up.
    if (!_pressed) return;
    _pressed = false;
    transform()->position(transform()->position() + transform()->up() * _pressingDepth);
    if (_clickedSprite && _buttonImage) _buttonImage->sprite(_defaultSprite.get());
}

void CustomButton::OnPointerClick(const PointerEventData&) {
    // An ignored press gives neither the sound nor the actions.
    if (_ignorePress) return;
    PlaySound(Sound::UiTap);
    _actions.Invoke();
}

// --- DarkPanel -------------------------------------------------------------------------------

void DarkPanel::Start() {
    transform()->SetSiblingIndex(kFrontIndex);
    StartCoroutine(CorSetIndex(0, 0.7f));
}

// Called within the first 0.7 s, this does not last: the coroutine from Start still sends the
// panel to index 0.
void DarkPanel::SetForward() { transform()->SetSiblingIndex(kFrontIndex); }

Routine DarkPanel::CorSetIndex(int index, float delay) {
    co_await WaitForSeconds{delay};
    transform()->SetSiblingIndex(index);
}

// --- StartPanel ------------------------------------------------------------------------------

void StartPanel::Start() {
    LevelHandlers::StartLevelEvent.Subscribe(this, &StartPanel::OnStartLevel);
    _subscribed = true;
}

void StartPanel::OnStartLevel() {
    PlaySound(Sound::UiTap);
    gameObject()->SetActive(false);
    // Reacts once, then leaves the channel; clearing the flag keeps OnDestroy from unsubscribing a
    // second time.
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &StartPanel::OnStartLevel);
    _subscribed = false;
}

void StartPanel::OnDestroy() {
    // The channel outlives the scene: a panel destroyed before the first tap must not stay on it.
    if (_subscribed) LevelHandlers::StartLevelEvent.Unsubscribe(this, &StartPanel::OnStartLevel);
}

// --- Interface -------------------------------------------------------------------------------

void Interface::Start() {
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &Interface::OnDefeat);
    LevelHandlers::WinLevelEvent.Subscribe(this, &Interface::OnWin);
    LevelHandlers::StartLevelEvent.Subscribe(this, &Interface::OnStart);
    _subscribed = true;
    // Without a manager the label keeps the text it already has.
    if (LevelManager* manager = FindObjectOfType<LevelManager>(); manager && _levelText)
        _levelText->text("LEVEL " + std::to_string(manager->CurrentLevel()));
}

void Interface::OnDestroy() {
    // An interface destroyed before its Start ran has joined no channel.
    if (!_subscribed) return;
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &Interface::OnDefeat);
    LevelHandlers::WinLevelEvent.Unsubscribe(this, &Interface::OnWin);
    LevelHandlers::StartLevelEvent.Unsubscribe(this, &Interface::OnStart);
}

void Interface::OnStart() { _startActions.Invoke(); }

void Interface::OnWin() {
    PlaySound(Sound::Win);
    ShowResult(_winElements, "CONTINUE", _winActions, "COMPLETED!");
}

void Interface::OnDefeat() {
    PlaySound(Sound::Defeat);
    ShowResult(_loseElements, "RESTART", _defeatActions, "FAILED! ");
}

// Toggles by current state, so one list can clear the play screen and bring in the result. Given
// an active level label and an inactive panel, the label gets its hide trigger and the panel is
// activated.
void Interface::ShowResult(const std::vector<Ref<InterfaceAnimator>>& elements, const char* buttonText,
                           const ActionList& actions, const char* resultText) {
    for (const Ref<InterfaceAnimator>& element : elements) {
        if (!element) continue;
        if (element->isActiveAndEnabled()) element->Hide();
        else element->gameObject()->SetActive(true);  // activating it shows it
    }
    // The button and the result text are set whatever the list holds, even when it is empty.
    if (_continueButton) _continueButton->SetButton(buttonText, actions);
    if (_resultText) {
        _resultText->gameObject()->SetActive(true);
        _resultText->text(resultText);
    }
}

}  // namespace game
