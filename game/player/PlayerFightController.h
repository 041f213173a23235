#pragma once
// The player's side of a fight: every tap during a fight is an attack.
//   PlayerFightController  takes the taps of a fight, at most one per `_shootDelay` of real time,
//                          and either uses what the hand holds or shoots at what was tapped
//   ShootSystem            turns a tap into a target: a ray from the camera through the pointer,
//                          the hittable object it meets asked what the tap means, and the grapple
//                          fired at it (or into the void), or the answer that the hand strikes
// ShootSystem sits on the same object as the fight controller.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/grapple/IHit.h"

namespace game {

using namespace engine;

class Grapple;
class Hand;
class ShootSystem;
class Waypoint;

class PlayerFightController : public Component {
public:
    using HitHandler = void(bool fasterHit);

    /// The hand should strike; `fasterHit` is true in attract-enemy fights (the hand ignores it).
    Event<bool> HitEvent;

    /// One fight action for the current pointer position; nothing within `_shootDelay` real
    /// seconds of the last one. Tutorials call it directly.
    void Shoot();

    void OnStartFight(Waypoint* waypoint);
    void EndFight(Waypoint* waypoint);
    /// A defeat ends the fight too: taps no longer reach the put-away grapple and hand.
    void OnDefeat();
    /// The tap handler (its sixth letter is the Cyrillic es, U+0441).
    void OnCliсk(Vector3 mousePosition);

    bool InFight() const { return _InFight; }

    void Start() override;
    void OnDestroy() override;

    float _startFightDelay = 0.7f;                    // game s from a fight point's start to the first accepted tap
    float _shootDistance = 40;                        // world units of the tap ray
    Ref<Hand> _hand;                                  // set in the scene
    Ref<Grapple> _grapple;                            // set in the scene
    LayerMask _ignoreRaycast = LayerMask::Nothing();  // layers the tap ray passes through
    float _shootDelay = 0.8f;                         // real s between two accepted fight taps
    bool _InFight = false;
    bool _fasterHit = false;
    bool _tapEvent = false;         // the next tap is the opening strike of an attract-enemy fight
    float _timeNextShoot = 0;       // real time
    Ref<ShootSystem> _shootSystem;  // found on this object at start

private:
    Routine CorStartFight();
    Coroutine _startFight;
};

class ShootSystem : public Component {
public:
    void ShootHand(Hand* hand);
    /// Casts the tap ray (at most `shootDistance`, every layer but `ignoreRaycast`) and acts on what
    /// it meets. Answers HitHand when the hand should strike, else None.
    ShootAction ShootGapple(Grapple* grapple, float shootDistance, LayerMask ignoreRaycast);
};

/// Registers PlayerFightController, ShootSystem and LeftHandAnimator with the data loader.
void RegisterFightControlTypes();

}  // namespace game
