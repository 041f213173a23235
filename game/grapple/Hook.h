#pragma once
// The claw the grapple fires on the rope.
//   Hook         flies a route shot to a waypoint (and holds there), or a fight shot to a tapped
//                object or a point at a quarter of the speed; offers itself to what it reached;
//                flies home, carrying what it caught. Each step is announced by an event.
//   HookMovment  a stand-alone mover with the same kind of motion; nothing in the game drives it
// Speeds are world units per second, times game seconds.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/InterfaceRef.h"

namespace game {

using namespace engine;

class IHit;
class IInHandObject;

class Hook : public Component {
public:
    using HookStateHandler = void();
    using HookConnectHandler = void(IInHandObject* inHandObject);
    using HookIsBackGandler = void(IInHandObject* inHandObject);

    /// A shot begins.
    Event<> HookShootEvent;
    /// The hook reached its target.
    Event<> HookAssigned;
    /// An object let itself be caught.
    Event<IInHandObject*> HookConnectEvent;
    /// The hook is home, with what it caught or null (also null when that object died on the way).
    Event<IInHandObject*> HookIsBackEvent;

    /// Route shot to a waypoint's node. While the hook is out or returning the shot waits and
    /// leaves as soon as the hook is home (a later route shot replaces a waiting one).
    void Shoot(Transform* shootTransform);
    /// Fight shot to `hit`'s connect node, or to `shootVecotr` when `hit` is null or gone; false
    /// when the hook is out, returning, or within `_shootDelay` of the last fight shot.
    bool TryShoot(Vector3 shootVecotr, IHit* hit);
    /// Calls the hook home now (the return routine with delay 0); a waiting route shot is dropped.
    void Return();
    /// The return routine: after `delay` game seconds (0 still waits a frame) the hook flies home.
    /// The aim also starts it on the hook, so several may run at once. It belongs to the shot that
    /// was out when it started: once a newer shot has left, it does nothing.
    Routine CorReturn(float delay);
    /// True shows the open claw and hides the closed one; false the opposite.
    void SetHookState(bool value);

    IInHandObject* InHandObject() const;
    Transform* StartTransform() const { return _startTransform.get(); }
    bool IsShooting() const { return _shoot; }
    bool IsReturning() const { return _returning; }
    bool IsCalm() const { return _calm; }

    void OnStartFight(class Waypoint* waypoint);
    void OnEndFight(class Waypoint* waypoint);

    void Start() override;
    void OnDestroy() override;

    float _speed = 60;
    float _shootDelay = 1;
    float _returnHookDelay = 0.45f;
    Ref<GameObject> _openHook;
    Ref<GameObject> _lockedHook;
    InterfaceRef<IInHandObject> _inHandObject;  // what the hook caught, until it is home
    Ref<Transform> _startTransform;          // the home node, made at start beside the hook
    Ref<Transform> _shootTransform;
    float _currentSpeed = 0;
    float _timeNextShoot = 0;
    bool _shoot = false;
    bool _assigned = false;
    bool _returning = false;
    bool _calm = true;
    int _shotCount = 0;               // shots fired so far: tells a return which shot it is for
    Ref<Transform> _waitingShot;      // a route shot taken while the hook was not home

private:
    Routine CorShootToPoint();
    Routine CorShoot(Vector3 shootVector, InterfaceRef<IHit> targetHit);
};

class HookMovment : public Component {
public:
    using MoveStateHandler = void();

    Event<> PointAssigned;
    Event<> IsBack;

    void ShootToPoint(Transform* shootTransform, float speed);
    void Return(Transform* startTransform, float currentSpeed);

private:
    Routine CorShootToPoint(Ref<Transform> shootTransform, float speed);
    Routine CorReturn(Ref<Transform> startTransform, float currentSpeed);
};

}  // namespace game
