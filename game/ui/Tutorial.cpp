/*
 * Runs the tap-to-shoot lesson from waiting, through showing, to removal. ShootTutorial hides its
 * panels and subscribes at the end of its first frame, then waits for a ShootPoint waypoint. That
 * shows the pointer and panels, sends game time to 0 and starts a chain of coroutines that keeps
 * moving the pointer. A click while it is shown, or a defeat at any time after subscribing, ends
 * it.
 */
#include "game/ui/Tutorial.h"

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/TimeScaler.h"
#include "game/route/Waypoint.h"

namespace game {

// --- Pointer ---------------------------------------------------------------------------------

void Pointer::Start() {
    if (!_animator) _animator = GetComponent<Animator>();
}

void Pointer::SetRandomPosition() {
    float w = static_cast<float>(Input::screenWidth());
    float h = static_cast<float>(Input::screenHeight());
    // On a screen 1300 pixels wide the bounds are 1000 and 300, so the pointer stays 300 pixels
    // away from both sides.
    float x = Random::Range(w / 1.3f, w - w / 1.3f);
    float y = Random::Range(h / 1.3f, h - h / 1.3f);
    SetPosition({x, y, 0});
}

void Pointer::SetPosition(Vector3 position) {
    transform()->position(position);
    // StartTutorial positions the pointer right after activating it, possibly before Start has
    // run, so the animator is looked up here too.
    if (!_animator) _animator = GetComponent<Animator>();
    if (_animator) _animator->Rebind();
}

// --- Tutorial --------------------------------------------------------------------------------

void Tutorial::SetPanelsState(bool value) {
    for (const Ref<Animator>& panel : _animators)
        if (panel) panel->gameObject()->SetActive(value);
}

// --- ShootTutorial ---------------------------------------------------------------------------

void ShootTutorial::Start() { StartCoroutine(CorStart()); }

Routine ShootTutorial::CorStart() {
    co_await EndOfFrame{};
    transform()->SetSiblingIndex(0);
    for (Transform* child : transform()->children()) {
        if (auto* animator = child->gameObject()->GetComponent<Animator>()) {
            // Remembered before it is hidden, since StartTutorial shows the panels again from this
            // list.
            _animators.push_back(animator);
            child->gameObject()->SetActive(false);
        }
    }
    WayHandlers::StartWaypoinEvent.Subscribe(this, &ShootTutorial::OnStartWay);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &ShootTutorial::EndTutorial);
    InputHandlers::ClickEvent.Subscribe(this, &ShootTutorial::OnClick);
    _subscribed = true;
}

void ShootTutorial::OnStartWay(Waypoint* waypoint) {
    if (_tutorial && waypoint && waypoint->Type() == Waypoint::WaypointType::ShootPoint) StartTutorial();
}

void ShootTutorial::StartTutorial() {
    if (_pointer) _pointer->gameObject()->SetActive(true);
    for (const Ref<Animator>& panel : _animators)
        if (panel) panel->gameObject()->SetActive(true);
    if (_textTutorial) _textTutorial->gameObject()->SetActive(true);
    _activated = true;
    if (_pointer) _pointer->SetRandomPosition();
    TimeScaler::MoveTo(0, 0.1f);
    StartCoroutine(CorNextTap());
}

Routine ShootTutorial::CorNextTap() {
    // Game time is being stopped, so a wait in game time would not end.
    co_await WaitForSecondsRealtime{_tapDelay};
    if (_pointer) _pointer->SetRandomPosition();
    // Each run moves the pointer once and starts its successor; the chain lasts until
    // StopAllCoroutines.
    StartCoroutine(CorNextTap());
}

void ShootTutorial::OnClick(Vector3) {
    // Clicks made before the lesson is shown must not use it up.
    if (_activated) EndTutorial();
}

void ShootTutorial::EndTutorial() {
    _tutorial = false;
    StopAllCoroutines();
    SetPanelsState(false);
    Unsubscribe();
    StopAllCoroutines();
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), 1);
    if (_pointer) Destroy(_pointer->gameObject());
    Destroy(gameObject());
}

void ShootTutorial::Unsubscribe() {
    // Both EndTutorial and OnDestroy come here, and OnDestroy may come before CorStart has
    // subscribed; the flag makes the extra call harmless.
    if (!_subscribed) return;
    _subscribed = false;
    WayHandlers::StartWaypoinEvent.Unsubscribe(this, &ShootTutorial::OnStartWay);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &ShootTutorial::EndTutorial);
    InputHandlers::ClickEvent.Unsubscribe(this, &ShootTutorial::OnClick);
}

void ShootTutorial::OnDestroy() {
    Unsubscribe();
    StopAllCoroutines();
}

}  // namespace game
