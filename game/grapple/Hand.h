#pragma once
// The player's left hand: strikes, gets ready when the hook has caught something, takes the caught
// object (or a weapon given at a fight point) into itself, and throws it or has it fire when tapped.
// It sits on the left arm beside its LeftHandAnimator, which hands it what the hook brings home.
//   empty -> waiting (hook caught an object) -> taking in (moved at 3 units per game second)
//         -> holding (throwable 0.3 game s after arrival) -> throwing -> empty
// Every wait and rate here is game time.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/InterfaceRef.h"
#include "game/grapple/IHit.h"

namespace engine {
class Animator;
}

namespace game {

using namespace engine;

class Hook;
class PlayerFightController;
class Waypoint;

class Hand : public Component {
public:
    using StateHandler = void();

    /// An object has arrived in the hand (the fight tutorial listens).
    Event<> ShootAvilableEvent;

    /// Take an object into the hand: moved in with the connect animation, or held at once while it
    /// brings itself to the in-hand node (a weapon). An object already gone plays "Disconnect".
    void Connect(IInHandObject* inHandObject);
    /// The hook came home without what the hand was waiting for; nothing unless it was waiting.
    void StopConnect();
    /// Use the held object along the tap's ray: fire it, throw it, or nothing, as it answers.
    void Shoot();
    /// Let go of the held object (`Drop(true)` on it); stops every routine of the hand.
    void Drop();

    bool IsConnected() const { return _isConnected; }
    Transform* InHandTransform() const { return _inHandTransform.get(); }
    /// The held object; null when the hand is empty or the object is gone.
    IInHandObject* InHandObject() const { return _inHandObject.get(); }

    void OnHookConnected(IInHandObject* object);
    /// A strike; the blow itself reaches the enemy through its bone's own tap handling.
    void OnHit(bool fasterHit);
    void OnStartFight(Waypoint* waypoint);
    /// Any waypoint starts: what is still held is dropped.
    void StartWayPoint(Waypoint* waypoint);
    void OnDefeat();

    void Start() override;
    /// Turns the arm model towards `_currentRotation` by min(1, 3 x dt) of the way.
    void Update() override;
    void OnDestroy() override;

    // Set in the scene.
    Ref<Animator> _meshAnimator;  // the arm model's; its node is the model the hand turns
    Ref<PlayerFightController> _playerFightController;
    Ref<Hook> _hook;
    Quaternion _idleRotation = kIdentity;            // the model's local rotation at rest, taken at start
    Quaternion _figtRotation = kIdentity;            // the model's local rotation while waiting for a catch
    Ref<Transform> _inHandTransform;                 // where a weapon places itself
    float _throwForce = 2;                           // multiplier of the aim direction for throws and blind shots
    LayerMask _ignorRaycast = LayerMask::Nothing();  // layers the weapon aim ray passes through
    // Found, taken or changed at run time.
    Ref<Animator> _handAnimator;  // on this object
    Quaternion _currentRotation = kIdentity;
    bool _isConnected = false;
    InterfaceRef<IInHandObject> _inHandObject;
    bool _IsAvilableShoot = false;  // a throw with animation may start
    bool _IsShoots = false;         // a throw with animation is running
    float _throwDelay = 1;          // game s between two throws
    float _timeNextThrow = 0;       // game time
    bool _waitConnect = false;
    float _startAniamtionDelay = 0.5f;        // game s from the hand's throw trigger to the arm's
    float _throwAfterAnimationDelay = 0.15f;  // game s from the arm's throw trigger to the release
    float _gotToIdleRotationDelay = 0.3f;     // game s from the release to turning back to rest

private:
    Routine CorMoveToHand();
    Routine CorShoot(Vector3 diraction);
    /// Sets the trigger on each of the hand's and the model's animators that exists.
    void Trigger(bool onHand, bool onMesh, const char* name);
    /// The hand is empty again, whether its object was let go or vanished.
    void Forget();
    /// The arm winds up and the model clenches, ready for the strike a tap will make.
    void RaiseFist();
};

/// Registers Hand with the data loader.
void RegisterHandTypes();

}  // namespace game
