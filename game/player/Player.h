#pragma once
// The level's player: the root of the player object, and the scene's registry that hands it out.
//   Player   places the player at the route's start, keeps movement and aim off until the level
//            starts, wins when the last waypoint ends, and kills the player (defeat, ragdoll)
//   General  the scene's single registry of its Player
// A Player without a PlayerMovment on its object is only a body for stand-in route runners and
// does none of this.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class Hand;
class PlayerAim;
class PlayerMovment;
class RagdollController;
class Waypoint;

class Player : public Component {
public:
    /// Once only: defeat at once, the body shown, the arms and the rope hidden, and after
    /// `timeToActivateRagdoll` game seconds the ragdoll switched on and pushed back. Enemies pass
    /// 0.3, a timed-out aim 0.
    void Kill(float timeToActivateRagdoll);

    /// Movement and aim on; the handler removes itself.
    void OnStartLevel();
    /// The route's last waypoint ended: the level is won.
    void OnEndWaypoint(Waypoint* waypoint);

    class PlayerAim* PlayerAim() const { return _playerAim.get(); }
    class PlayerMovment* PlayerMovment() const { return _playerMovment.get(); }
    class Hand* Hand() const { return _hand.get(); }
    bool Alive() const { return _alive; }

    void Start() override;
    void OnDestroy() override;

    bool _rotateOnStart = false;
    Ref<RagdollController> _ragdollController;
    Ref<GameObject> _body;  // hidden until the player is killed
    Ref<class Hand> _hand;  // the hand that catches, holds and throws; set in the scene
    Ref<class PlayerAim> _playerAim;          // found on this object at start
    Ref<class PlayerMovment> _playerMovment;  // found on this object at start
    bool _alive = true;

private:
    Routine CorStart();
    Routine CorPushRagdoll(float timeToActivateRagdoll);
    /// The arms and the rope go: after a defeat the camera watches the body from outside.
    void HideFirstPersonView();
};

/// The scene's registry: fight points reach the player's hand through it.
class General : public Component {
public:
    static inline Ref<General> Instance;

    class Player* Player() const { return _player.get(); }
    void Player(class Player* player) { _player = player; }

    /// Becomes the Instance and finds the scene's Player.
    void Awake() override;

    Ref<class Player> _player;
};

}  // namespace game
