/*
 * Decides what a tap does during a fight. Fight events open and close the `_InFight` gate; a tap
 * that passes it either raises HitEvent, when the waypoint asked for a single tap, or goes to
 * Shoot. Shoot limits the rate and lets ShootSystem throw what the hand holds or, with an empty
 * hand, fire the grapple at whatever lies under the tap. The target's own answer to the click
 * chooses between grapple, punch and nothing, and a punch travels back as a return value to be
 * raised as HitEvent here.
 */
#include "game/player/PlayerFightController.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hand.h"
#include "game/player/LeftHandAnimator.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
using Type = Waypoint::WaypointType;

// A shot into the void goes this far along the tap ray; a shot at an object flies on past its
// connect node by half the way again, should the object vanish on the way.
constexpr float kVoidShotDistance = 20.0f;
constexpr float kPastTargetFactor = 1.5f;
}  // namespace

// --- PlayerFightController -----------------------------------------------------------------

void PlayerFightController::Start() {
    _shootSystem = GetComponent<ShootSystem>();
    if (!_shootSystem) Log::Error(gameObject()->name() + ": PlayerFightController needs a ShootSystem on its object");
    FIghtHandlers::StartFightEvent.Subscribe(this, &PlayerFightController::OnStartFight);
    FIghtHandlers::EndFightEvent.Subscribe(this, &PlayerFightController::EndFight);
    InputHandlers::ClickEvent.Subscribe(this, &PlayerFightController::OnCliсk);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &PlayerFightController::OnDefeat);
}

void PlayerFightController::OnDestroy() {
    FIghtHandlers::StartFightEvent.Unsubscribe(this, &PlayerFightController::OnStartFight);
    FIghtHandlers::EndFightEvent.Unsubscribe(this, &PlayerFightController::EndFight);
    InputHandlers::ClickEvent.Unsubscribe(this, &PlayerFightController::OnCliсk);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &PlayerFightController::OnDefeat);
}

void PlayerFightController::OnStartFight(Waypoint* waypoint) {
    if (!waypoint) return;
    switch (waypoint->Type()) {
        case Type::AttractEnemyPoint:
            // This kind opens at once and spends its first tap on HitEvent with true; a FightPoint
            // waits for its delay and treats each tap as a shot.
            _tapEvent = true;
            _InFight = true;
            _fasterHit = true;
            break;
        case Type::FightPoint:
            // The handle is kept so that EndFight can cancel the wait.
            _startFight = StartCoroutine(CorStartFight());
            _fasterHit = false;
            _tapEvent = false;
            break;
        default:
            break;
    }
}

Routine PlayerFightController::CorStartFight() {
    co_await WaitForSeconds{_startFightDelay};
    _InFight = true;
}

void PlayerFightController::EndFight(Waypoint*) {
    // A fight over before its opening delay ran out must not open afterwards.
    StopCoroutine(_startFight);
    _InFight = false;
}

void PlayerFightController::OnDefeat() {
    // The dead player's arms are put away: the fight is over for them, though no point ended it.
    EndFight(nullptr);
}

void PlayerFightController::OnCliсk(Vector3) {
    // Taps are dropped while the grapple is in its tutorial, and also during a FightPoint's
    // opening delay, when `_InFight` is still false.
    if ((_grapple && _grapple->InTutorial()) || !_InFight) return;
    // Good for one tap per fight start: the flag is cleared after the event, and later taps in the
    // same fight go on to Shoot.
    if (_tapEvent) {
        HitEvent.Raise(_fasterHit);
        _tapEvent = false;
        return;
    }
    Shoot();
}

void PlayerFightController::Shoot() {
    // Unscaled time keeps the delay the same for the person tapping, even in slow motion. With a
    // delay of 0.5 and a shot at 10.0, a tap at exactly 10.5 is still refused and the first one
    // after it passes.
    const float now = Time::unscaledTime();
    if (now <= _timeNextShoot) return;
    if (_shootSystem) {
        // A held object has priority: the grapple is not fired until the hand is empty.
        if (_hand && _hand->IsConnected()) {
            _shootSystem->ShootHand(_hand.get());
        } else if (_grapple) {
            if (_shootSystem->ShootGapple(_grapple.get(), _shootDistance, _ignoreRaycast) == ShootAction::HitHand)
                HitEvent.Raise(_fasterHit);
        }
    }
    // The delay starts anew for each tap that gets this far, even if the target answered None or
    // the grapple was busy.
    _timeNextShoot = now + _shootDelay;
}

// --- ShootSystem ---------------------------------------------------------------------------

void ShootSystem::ShootHand(Hand* hand) { hand->Shoot(); }

// Fires the grapple itself when that is the answer and then returns None; HitHand is the one
// result the caller still has to act on.
ShootAction ShootSystem::ShootGapple(Grapple* grapple, float shootDistance, LayerMask ignoreRaycast) {
    Camera* camera = Camera::main();
    if (!camera) return ShootAction::None;
    const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
    const Vector3 g = grapple->transform()->position();

    RaycastHit hit;
    IHit* target = nullptr;
    // `ignoreRaycast` lists the layers to skip, so its bits are inverted for the query: a value of
    // 4, bit 2 alone, lets the ray hit every layer except layer 2.
    if (Physics::Raycast(ray, hit, shootDistance, LayerMask{~ignoreRaycast.value}) && hit.collider)
        target = hit.collider->gameObject()->GetComponent<IHit>();
    // Empty both when the ray meets nothing and when it meets a collider without an IHit, such as
    // plain scenery. The shot then starts at the grapple but runs parallel to the tap ray.
    if (!target) {
        // Into the void: the hook itself refuses while it is out, returning or reloading.
        grapple->Shoot(g + ray.direction * kVoidShotDistance, nullptr);
        return ShootAction::None;
    }

    switch (target->Click(hit.point)) {
        case ShootAction::ShootGrapple: {
            // Click has already run at this point, so the target has had the tap even when no hook
            // leaves.
            if (grapple->IsBusy()) return ShootAction::None;
            Transform* connect = target->GetObject() ? target->GetConnectTransform() : nullptr;
            // The connect node is asked for only while the target's object exists; otherwise the
            // point the ray struck stands in for it.
            const Vector3 c = connect ? connect->position() : hit.point;
            // With g at (0, 1, 0) and c at (0, 1, 10) the end point is (0, 1, 15), on the same
            // line but beyond the target.
            grapple->Shoot(g + (c - g) * kPastTargetFactor, target);
            return ShootAction::None;
        }
        case ShootAction::HitHand:
            return ShootAction::HitHand;
        case ShootAction::None:
            return ShootAction::None;
    }
    // The cases above all return; this covers a Click result outside the listed values.
    return ShootAction::None;
}

void RegisterFightControlTypes() {
    Types::Add<PlayerFightController>("PlayerFightController")
        .Field("_startFightDelay", &PlayerFightController::_startFightDelay, Range::Between(0, 3600))
        .Field("_shootDistance", &PlayerFightController::_shootDistance, Range::Between(0, 1e4))
        .Field("_hand", &PlayerFightController::_hand)
        .Field("_grapple", &PlayerFightController::_grapple)
        .Field("_ignoreRaycast", &PlayerFightController::_ignoreRaycast)
        .Field("_shootDelay", &PlayerFightController::_shootDelay, Range::Between(0, 3600))
        .Field("_InFight", &PlayerFightController::_InFight)
        .Field("_fasterHit", &PlayerFightController::_fasterHit)
        .Field("_tapEvent", &PlayerFightController::_tapEvent)
        .Field("_timeNextShoot", &PlayerFightController::_timeNextShoot, Range::Between(0, 1e9))
        .Field("_shootSystem", &PlayerFightController::_shootSystem)
        .Method("Shoot", &PlayerFightController::Shoot);
    // Registered without fields: the methods above work from their arguments, the main camera and
    // the input, and keep nothing between calls.
    Types::Add<ShootSystem>("ShootSystem");
    Types::Add<LeftHandAnimator>("LeftHandAnimator").Base<HandAnimator>().Field("_hand", &LeftHandAnimator::_hand);
}

}  // namespace game
