/*
 * Launches the hook and keeps one flag, _isBusy, from the shot until the hook's return. Route
 * shots enter through ShootToPoint, fight shots through Shoot. The hook answers by events
 * subscribed in Start: its arrival is passed to the waypoint and then to outside listeners, and
 * its return frees the grapple for the next shot. A defeat calls the hook back and switches the
 * object off.
 */
#include "game/grapple/Grapple.h"

#include "engine/core/Registry.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/frame/Handlers.h"
#include "game/grapple/Hook.h"
#include "game/grapple/IHit.h"
#include "game/grapple/Rope.h"
#include "game/route/Waypoint.h"

namespace game {

namespace {
using Type = Waypoint::WaypointType;

// The waypoint types that send the hook out on a route shot; for other types ShootToPoint leaves
// the hook and _shootPoint alone.
bool IsFlown(Type type) {
    return type == Type::ShootPoint || type == Type::AttractPoint || type == Type::AttractEnemyPoint;
}
}  // namespace

void Grapple::Start() {
    if (_hook) {
        _hook->HookAssigned.Subscribe(this, &Grapple::OnHookAssigned);
        _hook->HookIsBackEvent.Subscribe(this, &Grapple::OnHookBack);
    }
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &Grapple::OnDefeat);
}

void Grapple::OnDestroy() {
    if (_hook) {
        _hook->HookAssigned.Unsubscribe(this, &Grapple::OnHookAssigned);
        _hook->HookIsBackEvent.Unsubscribe(this, &Grapple::OnHookBack);
    }
    // Outside the hook check because this event does not belong to the hook: it can outlive both,
    // and must not keep a handler on a destroyed grapple.
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &Grapple::OnDefeat);
}

void Grapple::ShootToPoint(Waypoint* waypoint) {
    if (_isBusy) return;
    _isBusy = true;
    // A hook still out or returning keeps the shot and fires it once home; the grapple is busy
    // from the tap until then.
    if (waypoint && IsFlown(waypoint->Type())) {
        // Stored before the hook is fired, since OnHookAssigned reads it to find the waypoint to
        // tell.
        _shootPoint = waypoint;
        if (_hook) _hook->Shoot(waypoint->transform());
    }
    PlayShootEffect();
}

void Grapple::Shoot(Vector3 shootPoint, IHit* hit) {
    // The hook may refuse the shot. The flag is set only after it accepts, because a refused shot
    // brings no return to clear it.
    if (!_hook || !_hook->TryShoot(shootPoint, hit)) return;
    _isBusy = true;
    PlayShootEffect();
}

void Grapple::PlayShootEffect() {
    if (!_shootEffect) return;
    // Stopped and replayed: the sparks of the last shot live out their lives.
    _shootEffect->Stop();
    _shootEffect->Play();
}

void Grapple::OnHookAssigned() {
    // The waypoint hears first, so its own reaction has run before the listeners of HookAssigned.
    // Shoot does not touch _shootPoint, which therefore still names the last route target here.
    if (_shootPoint) _shootPoint->HookAssigned();
    HookAssigned.Raise();
}

void Grapple::OnHookBack(IInHandObject*) { _isBusy = false; }

void Grapple::OnDefeat() { StartCoroutine(CorDefeat()); }

Routine Grapple::CorDefeat() {
    // The wait puts the shutdown after the defeat event's own call, so the grapple is still active
    // while the event is being raised.
    co_await EndOfFrame{};
    if (_hook) _hook->Return();
    gameObject()->SetActive(false);
    // Stops this routine too, so it has to stay the last step.
    StopAllCoroutines();
}

// The strings are the names the loader knows these members by, so their spelling, odd as it is,
// has to stay in step with the data.
void RegisterGrappleTypes() {
    Types::Add<Grapple>("Grapple")
        .Field("_hook", &Grapple::_hook)
        .Field("_shootEffect", &Grapple::_shootEffect)
        .Field("_isBusy", &Grapple::_isBusy)
        .Field("_inTutorial", &Grapple::_inTutorial)
        .Field("_shootPoint", &Grapple::_shootPoint)
        .Method("SetTutorial", &Grapple::SetTutorial);
    Types::Add<Hook>("Hook")
        .Field("_speed", &Hook::_speed, Range::Between(0, 10000))
        .Field("_shootDelay", &Hook::_shootDelay, Range::Between(0, 3600))
        .Field("_returnHookDelay", &Hook::_returnHookDelay, Range::Between(0, 3600))
        .Field("_openHook", &Hook::_openHook)
        .Field("_lockedHook", &Hook::_lockedHook)
        .Field("_startTransform", &Hook::_startTransform)
        .Field("_shootTransform", &Hook::_shootTransform)
        .Field("_currentSpeed", &Hook::_currentSpeed, Range::Between(0, 10000))
        .Field("_timeNextShoot", &Hook::_timeNextShoot, Range::Between(0, 1e9))
        .Field("_shoot", &Hook::_shoot)
        .Field("_assigned", &Hook::_assigned)
        .Field("_returning", &Hook::_returning)
        .Field("_calm", &Hook::_calm)
        .Method("Return", &Hook::Return)
        .Method("SetHookState", &Hook::SetHookState);
    Types::Add<HookMovment>("HookMovment");
    // _segmentMultiplier may be zero or negative, whereas _segmentDivider has to lie above 0 and
    // _smoothDivider at 0.05 or more.
    Types::Add<Rope>("Rope")
        .Field("_startTransfrom", &Rope::_startTransfrom)
        .Field("_endTransfrom", &Rope::_endTransfrom)
        .Field("_lineRenderer", &Rope::_lineRenderer)
        .Field("_hook", &Rope::_hook)
        .Field("_segmentMultiplier", &Rope::_segmentMultiplier, Range::Between(-100, 100))
        .Field("_segmentDivider", &Rope::_segmentDivider, Range::Above(0, 1e4))
        .Field("_smoothDivider", &Rope::_smoothDivider, Range::Between(0.05, 1000))
        .Field("_correctionSpeed", &Rope::_correctionSpeed, Range::Between(0, 1000))
        .Field("_elementsPool", &Rope::_elementsPool)
        .Field("_move", &Rope::_move)
        .Field("_ropePoints", &Rope::_ropePoints);
    Types::Add<RopePoint>("RopePoint")
        .Field("_end", &RopePoint::_end)
        .Field("_ropePool", &RopePoint::_ropePool)
        .Field("_startTransform", &RopePoint::_startTransform)
        .Field("_targetPosition", &RopePoint::_targetPosition, Range::Between(-1e6, 1e6))
        .Field("_startTime", &RopePoint::_startTime, Range::Between(0, 1e9))
        .Field("_lifeTime", &RopePoint::_lifeTime, Range::Between(0, 3600))
        .Field("_correctionSpeed", &RopePoint::_correctionSpeed, Range::Between(0, 1000));
}

}  // namespace game
