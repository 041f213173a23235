/*
 * Runs two lessons that freeze game time until the player taps the right thing. FightTutorial
 * moves through its states: a fight point leads to Aim, a tap on a hittable object fires the hook,
 * the hand's event leads to Shoot, and the next tap ends it. AttractEnemyTutorial waits for a
 * hooked enemy to come near, then accepts a tap on an attracting enemy. Pointer coroutines wait in
 * real time, because game-time waits would not finish at time scale 0. Both lessons hand game time
 * back on the accepted tap and drop their subscriptions when destroyed.
 */
#include "game/ui/FightTutorial.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/enemies/EnemyVariants.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/TimeScaler.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/grapple/IHit.h"
#include "game/player/Player.h"
#include "game/player/PlayerFightController.h"
#include "game/route/FightWaypoints.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
constexpr float kTapRayLength = 30;      // units
constexpr float kStopForTapStep = 0.05f;  // time scale per frame: a standstill in twenty frames
constexpr float kStopForThrowStep = 0.01f;  // a standstill in a hundred frames
constexpr float kReachWait = 1.0f;        // real s between coming within reach and stopping time
constexpr const char* kThrowTip = "TAP TO THROW";

/// What the tap at the current pointer position meets first, if it is hittable.
IHit* TappedHit(LayerMask ignore) {
    // Null covers several cases alike: no main camera, nothing within 30 units, or a first
    // collider whose object has no IHit. Callers treat each as a missed tap.
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    RaycastHit hit;
    // The mask is inverted: `ignore` names the layers to skip, while the ray takes the layers it
    // may meet. With the default Nothing, no layer is skipped.
    if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), hit, kTapRayLength,
                          LayerMask{~ignore.value}) ||
        !hit.collider)
        return nullptr;
    return hit.collider->gameObject()->GetComponent<IHit>();
}

/// Where `node` shows on the screen, in pixels, with its depth as z.
Vector3 ScreenPositionOf(Transform* node) {
    Camera* camera = Camera::main();
    // Without a main camera the result is the zero vector, and the pointer is placed there.
    return camera ? camera->WorldToScreenPoint(node->position()) : Vector3{};
}
}  // namespace

// --- FightTutorial -------------------------------------------------------------------------

void FightTutorial::Start() { StartCoroutine(CorStart()); }

// Subscribes before the end-of-frame wait, so a fight point that starts during the wait is already
// heard. The searches for the hand and the fight control come after it.
Routine FightTutorial::CorStart() {
    transform()->SetSiblingIndex(0);
    WayHandlers::StartWaypoinEvent.Subscribe(this, &FightTutorial::OnStartWaypoint);
    InputHandlers::ClickEvent.Subscribe(this, &FightTutorial::OnClick);
    // Tells Unsubscribe that both channels hold this object; a tutorial destroyed before this
    // point has nothing to take off.
    _subscribed = true;
    co_await EndOfFrame{};
    for (Transform* child : transform()->children()) {
        // Children with an Animator are remembered and hidden until the lesson starts; the others
        // keep their state.
        if (auto* animator = child->gameObject()->GetComponent<Animator>()) {
            _animators.push_back(animator);
            child->gameObject()->SetActive(false);
        }
    }
    _hand = FindObjectOfType<Hand>();
    _playerFightController = FindObjectOfType<PlayerFightController>();
    // A fight's enemies are copied in when it starts, in play: room for the largest is made now.
    size_t most = 0;
    // Finds the largest enemy count: points with 3, 5 and 2 enemies give 5.
    for (FightPoint* point : FindObjectsOfType<FightPoint>(true)) most = std::max(most, point->Enemies().size());
    _enemies.reserve(most);
}

void FightTutorial::OnStartWaypoint(Waypoint* waypoint) {
    // The type is checked before the cast, so a null waypoint, another kind of waypoint or a
    // failed cast all end as null and start nothing.
    auto* point = waypoint && waypoint->Type() == Waypoint::WaypointType::FightPoint ? dynamic_cast<FightPoint*>(waypoint)
                                                                                      : nullptr;
    if (!point) return;
    _enemies = point->Enemies();
    StartTutorial();
}

void FightTutorial::StartTutorial() {
    if (_pointer) _pointer->gameObject()->SetActive(true);
    // From here OnClick tests taps against enemies; in NoActive it ignores them.
    _fightState = FightState::Aim;
    _grapple = FindObjectOfType<Grapple>();
    if (_grapple) _grapple->SetTutorial(true);
    SetPanelsState(true);
    TimeScaler::MoveTo(0, kStopForTapStep);
    StartCoroutine(CorNextTapToEnemy());
}

Routine FightTutorial::CorNextTapToEnemy() {
    // This check also protects the loop: with no enemies the index would wrap to 0 and still read
    // past the end.
    if (_enemies.empty()) co_return;  // nobody to point at: the pointer stays where it is
    for (std::size_t i = 0;; ++i) {
        // Wraps round: three enemies are visited as 0, 1, 2, 0 and so on. An empty entry still
        // uses up its `_tapDelay`, with the pointer left on the enemy before it. The loop has no
        // exit of its own; StopAllCoroutines ends it.
        if (i == _enemies.size()) i = 0;
        if (_pointer && _enemies[i]) _pointer->SetPosition(ScreenPositionOf(_enemies[i]->transform()));
        co_await WaitForSecondsRealtime{_tapDelay};
    }
}

void FightTutorial::OnClick(Vector3 /*mousePos*/) {
    switch (_fightState) {
        case FightState::Aim: {
            if (!TappedHit(_ignoreRaycast)) return;  // time stays stopped, the pointer goes on
            // Tutorial mode goes off before Shoot, so the fight control is already out of it when
            // it fires. The state stays Aim until the hand reports the catch.
            if (_grapple) _grapple->SetTutorial(false);
            if (_playerFightController) _playerFightController->Shoot();
            // A second tap on an enemy while the hook is still out must not listen twice.
            if (_hand && !_handSubscribed) {
                _hand->ShootAvilableEvent.Subscribe(this, &FightTutorial::OnHandShootAvilable);
                _handSubscribed = true;
            }
            StopAllCoroutines();
            // A step of 1 brings back a default scale of up to 1 in a single frame, against the
            // twenty frames taken to stop.
            TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), 1);
            SetPanelsState(false);
            // Changed while the panels are hidden, ready for OnHandShootAvilable to bring them
            // back for the second step.
            if (_textTip) _textTip->text(kThrowTip);
            return;
        }
        case FightState::Shoot:
            // The same tap reaches the fight control, out of tutorial mode by now: it throws.
            SetPanelsState(false);
            StopAllCoroutines();
            TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), 1);
            EndTutorial();
            // The object may still receive taps until OnDestroy takes it off the channel; End
            // makes them do nothing.
            _fightState = FightState::End;
            return;
        case FightState::NoActive:
        case FightState::End:
            return;
    }
}

void FightTutorial::OnHandShootAvilable() {
    // Set before time slows, so a tap during the hundred frames of slowing already counts as the
    // throw.
    _fightState = FightState::Shoot;
    // One catch is enough: the handler leaves the event so that a later catch cannot reopen the
    // second step.
    if (_hand && _handSubscribed) _hand->ShootAvilableEvent.Unsubscribe(this, &FightTutorial::OnHandShootAvilable);
    _handSubscribed = false;
    SetPanelsState(true);
    TimeScaler::MoveTo(0, kStopForThrowStep);
    StartCoroutine(CorNextTap());
}

// Each run makes one jump and starts the next, so a single wait is pending at a time. The first
// jump comes after `_tapDelay`; until then the pointer stays where the first step left it.
Routine FightTutorial::CorNextTap() {
    co_await WaitForSecondsRealtime{_tapDelay};
    if (_pointer) _pointer->SetRandomPosition();
    StartCoroutine(CorNextTap());
}

void FightTutorial::EndTutorial() {
    // Ends the pointer's coroutine chain at once; the subscriptions go later, when destruction
    // calls OnDestroy.
    StopAllCoroutines();
    Destroy(this);
    Destroy(gameObject());
}

void FightTutorial::Unsubscribe() {
    if (_subscribed) {
        _subscribed = false;
        WayHandlers::StartWaypoinEvent.Unsubscribe(this, &FightTutorial::OnStartWaypoint);
        InputHandlers::ClickEvent.Unsubscribe(this, &FightTutorial::OnClick);
    }
    // The hand's event has its own flag, because it is joined on the first accepted tap and
    // normally left again on the catch.
    if (_handSubscribed && _hand) _hand->ShootAvilableEvent.Unsubscribe(this, &FightTutorial::OnHandShootAvilable);
    _handSubscribed = false;
}

void FightTutorial::OnDestroy() { Unsubscribe(); }

// --- AttractEnemyTutorial ------------------------------------------------------------------

void AttractEnemyTutorial::Start() {
    transform()->SetSiblingIndex(0);
    // Listens to taps from the start, but OnClick drops them until StartTutorial sets
    // `_activated`.
    FIghtHandlers::EnemyConnectEvent.Subscribe(this, &AttractEnemyTutorial::OnEnemyConnect);
    InputHandlers::ClickEvent.Subscribe(this, &AttractEnemyTutorial::OnClick);
    _subscribed = true;
    _playerFightController = FindObjectOfType<PlayerFightController>();
}

void AttractEnemyTutorial::OnEnemyConnect(Enemy* enemy) {
    auto* attracting = dynamic_cast<AttractingEnemy*>(enemy);
    if (!attracting) return;
    // Leaves the enemy taught before, so that its hits no longer end the lesson. Hooking the same
    // enemy again also leaves just one subscription.
    if (_enemy) _enemy->EnemyHitedEvent.Unsubscribe(this, &AttractEnemyTutorial::OnEnemyHited);
    _enemy = attracting;
    _player = FindObjectOfType<Player>();
    _enemy->EnemyHitedEvent.Subscribe(this, &AttractEnemyTutorial::OnEnemyHited);
    StartCoroutine(CorWaitForDistance());
}

Routine AttractEnemyTutorial::CorWaitForDistance() {
    // The same test as the enemy's own for a strike, so that time stops only with the tap able to
    // land. The charge only comes nearer, so it still holds once the wait below is over.
    while (!_reached) {
        // The comparison is strict: with a reach of 3, a distance of 3 keeps waiting and 2.9 ends
        // it. A missing enemy or player keeps the loop waiting too.
        if (_enemy && _player &&
            Distance(_enemy->transform()->position(), _player->transform()->position()) < _enemy->DistanceToGetHit())
            _reached = true;
        co_await EndOfFrame{};
    }
    // Game time still runs during this second, so the enemy can die in it; StartTutorial checks
    // for that.
    co_await WaitForSecondsRealtime{kReachWait};
    StartTutorial();
}

void AttractEnemyTutorial::StartTutorial() {
    // With nobody left to strike, the lesson ends before time is stopped or the grapple enters
    // tutorial mode.
    if (!_enemy || !_enemy->IsAlive()) {
        EndTutorial();
        return;
    }
    _activated = true;
    TimeScaler::MoveTo(0, kStopForTapStep);
    _grapple = FindObjectOfType<Grapple>();
    if (_grapple) _grapple->SetTutorial(true);
    StartCoroutine(CorTapToEnemy());
}

Routine AttractEnemyTutorial::CorTapToEnemy() {
    if (_pointer) _pointer->gameObject()->SetActive(true);
    if (_textTip) _textTip->gameObject()->SetActive(true);
    for (;;) {
        // Placed again after each delay, since the enemy can still move on the screen while time
        // slows to its stop.
        if (_pointer && _enemy) _pointer->SetPosition(ScreenPositionOf(_enemy->transform()));
        co_await WaitForSecondsRealtime{_tapDelay};
    }
}

void AttractEnemyTutorial::OnClick(Vector3 /*mousePosition*/) {
    if (!_activated) return;
    IHit* hit = TappedHit(_ignoreRaycast);
    // A miss, or a tap on something other than an attracting enemy, leaves time stopped and the
    // pointer running, so the player can try again.
    if (!hit || !dynamic_cast<AttractingEnemy*>(hit->GetObject().get())) return;
    if (_grapple) _grapple->SetTutorial(false);
    if (_playerFightController) _playerFightController->Shoot();
    StopAllCoroutines();
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), 1);
    SetPanelsState(false);
    EndTutorial();
}

// A hit that lands while CorWaitForDistance is still waiting cancels it through EndTutorial, so
// time is not stopped for an enemy already struck.
void AttractEnemyTutorial::OnEnemyHited() {
    EndTutorial();
    if (_enemy) _enemy->EnemyHitedEvent.Unsubscribe(this, &AttractEnemyTutorial::OnEnemyHited);
}

void AttractEnemyTutorial::EndTutorial() {
    // Cleared first, so taps arriving before the object is destroyed are ignored.
    _activated = false;
    StopAllCoroutines();
    gameObject()->SetActive(false);
    // The pointer and the tip are switched off by themselves, as CorTapToEnemy switched them on,
    // without relying on them being children of this object.
    if (_pointer) _pointer->gameObject()->SetActive(false);
    if (_textTip) _textTip->gameObject()->SetActive(false);
    Destroy(gameObject());
}

void AttractEnemyTutorial::Unsubscribe() {
    // The flag guards the two channels joined in Start; the enemy's event depends on `_enemy`
    // instead, which is set only after a hook.
    if (_subscribed) {
        _subscribed = false;
        FIghtHandlers::EnemyConnectEvent.Unsubscribe(this, &AttractEnemyTutorial::OnEnemyConnect);
        InputHandlers::ClickEvent.Unsubscribe(this, &AttractEnemyTutorial::OnClick);
    }
    if (_enemy) _enemy->EnemyHitedEvent.Unsubscribe(this, &AttractEnemyTutorial::OnEnemyHited);
}

void AttractEnemyTutorial::OnDestroy() { Unsubscribe(); }

// --- data ----------------------------------------------------------------------------------

void RegisterFightTutorialTypes() {
    Types::AddEnum<FightTutorial::FightState>("FightState", {{"NoActive", FightTutorial::FightState::NoActive},
                                                             {"Aim", FightTutorial::FightState::Aim},
                                                             {"Shoot", FightTutorial::FightState::Shoot},
                                                             {"End", FightTutorial::FightState::End}});
    // The private subscription flags are not registered: they start false and follow the actual
    // subscriptions.
    Types::Add<FightTutorial>("FightTutorial")
        .Base<Tutorial>()
        .Field("_ignoreRaycast", &FightTutorial::_ignoreRaycast)
        .Field("_textTip", &FightTutorial::_textTip)
        .Field("_enemies", &FightTutorial::_enemies)
        .Field("_fightState", &FightTutorial::_fightState)
        .Field("_grapple", &FightTutorial::_grapple)
        .Field("_hand", &FightTutorial::_hand)
        .Field("_playerFightController", &FightTutorial::_playerFightController);
    // `_reached` is registered as well; if it is loaded as true, CorWaitForDistance skips the
    // distance test and goes straight to its one-second wait.
    Types::Add<AttractEnemyTutorial>("AttractEnemyTutorial")
        .Base<Tutorial>()
        .Field("_ignoreRaycast", &AttractEnemyTutorial::_ignoreRaycast)
        .Field("_textTip", &AttractEnemyTutorial::_textTip)
        .Field("_enemy", &AttractEnemyTutorial::_enemy)
        .Field("_grapple", &AttractEnemyTutorial::_grapple)
        .Field("_playerFightController", &AttractEnemyTutorial::_playerFightController)
        .Field("_player", &AttractEnemyTutorial::_player)
        .Field("_animators", &AttractEnemyTutorial::_animators)
        .Field("_reached", &AttractEnemyTutorial::_reached);
}

}  // namespace game
