#pragma once
// The first-person camera and the arms, driven by the route's and the grapple's events.
//   CameraController  rides a node that moves with the player, tells its animator whether the
//                     player walks, flies or fights; after a defeat glides to a vantage node and
//                     keeps the fallen body in view
//   HandAnimator      an arm's animator: walk, fly, jump, level won, and the hook home with a catch
#include "engine/core/GameObject.h"

namespace engine {
class Animator;
}

namespace game {

using namespace engine;

class Hook;
class IInHandObject;
class PlayerMovment;
class Waypoint;

class CameraController : public Component {
public:
    void OnDefeat();
    /// "Move" and "Fly" by the kind of waypoint that starts.
    void OnStartWay(Waypoint* waypoint);

    void Start() override;
    /// Eases towards the followed node (5 × dt of the way, 4 × dt of the turn, game time).
    void Update() override;
    void OnDestroy() override;

    Ref<Transform> _defeatTransform;   // set in the scene
    Ref<Transform> _player;            // set in the scene: looked at after a defeat
    Ref<Transform> _defaultTransform;  // made at start at the camera's pose, under its parent
    Ref<Transform> _currentTransform;
    bool _isDefeet = false;
    Ref<Animator> _animator;  // found on this object at start
};

class HandAnimator : public Component {
public:
    /// Subscriptions and references; runs when the arm is created.
    virtual void Init();
    /// The hook is home: the "Connected" trigger for an object the hand takes with its animation.
    virtual void OnHookIsBack(IInHandObject* inHandObject);

    void OnStartWaypoint(Waypoint* waypoint);
    /// Only the route's last waypoint matters: the arm comes to rest.
    void OnEndWaypoint(Waypoint* waypoint);
    void OnEndLevel();
    void OnJump();

    void Awake() override;
    void OnDestroy() override;

    Ref<Animator> _animator;           // set in the scene
    Ref<PlayerMovment> _playerMovment;  // set in the scene
    Ref<Hook> _hook;                   // set in the scene
};

}  // namespace game
