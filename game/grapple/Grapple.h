#pragma once
// The launcher on the player's arm: fires the hook once per shot (route shots at lit waypoints,
// fight shots at tapped objects or into the void), plays the muzzle effect, and passes the hook's
// arrival on to the aim. Busy from a fired shot until the hook is home.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace engine {
class ParticleSystem;
}

namespace game {

using namespace engine;

class Hook;
class IHit;
class IInHandObject;
class Waypoint;

class Grapple : public Component {
public:
    using HookAssignedHandler = void();

    /// The hook arrived anywhere (fight shots included), after the last route shot's waypoint heard it.
    Event<> HookAssigned;

    /// Route shot at a flown waypoint; nothing while busy. The muzzle effect plays for any waypoint.
    void ShootToPoint(Waypoint* waypoint);
    /// Fight shot; the caller checks IsBusy. `hit` may be null (a shot into the void).
    void Shoot(Vector3 shootPoint, IHit* hit);
    /// Tutorials own the taps while this is set.
    void SetTutorial(bool value) { _inTutorial = value; }

    class Hook* Hook() const { return _hook.get(); }
    bool InTutorial() const { return _inTutorial; }
    bool IsBusy() const { return _isBusy; }

    void OnHookAssigned();
    void OnHookBack(IInHandObject* inHandObject);
    void OnDefeat();

    void Start() override;
    void OnDestroy() override;

    Ref<class Hook> _hook;                 // set in the scene
    Ref<ParticleSystem> _shootEffect;      // set in the scene
    bool _isBusy = false;
    bool _inTutorial = false;
    Ref<Waypoint> _shootPoint;             // the waypoint of the last route shot

private:
    Routine CorDefeat();
    void PlayShootEffect();
};

/// Registers the grapple, the hook, the rope and their helpers with the data loader.
void RegisterGrappleTypes();

}  // namespace game
