#pragma once
// The two fight tutorials. Each stops game time, puts the grapple in tutorial mode (so the fight
// control ignores taps), shows the pointer, checks the tap itself and fires on the fight control's
// behalf; then it gives game time back and removes itself for good.
//   FightTutorial         at the first fight point: tap an enemy (hooked into the hand), then tap
//                         anywhere to throw it
//   AttractEnemyTutorial  once an attracting enemy has been hooked and has come within reach of
//                         the hand: tap it to strike
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "game/ui/Tutorial.h"

namespace game {

class AttractingEnemy;
class Enemy;
class Grapple;
class Hand;
class Player;
class PlayerFightController;

class FightTutorial : public Tutorial {
public:
    enum class FightState : std::int32_t { NoActive = 0, Aim = 1, Shoot = 2, End = 3 };

    /// Sets the enemies to point at; the fight point's own are taken when the tutorial starts.
    void SetEnemys(const std::vector<Ref<Enemy>>& enemies) { _enemies = enemies; }

    /// Handler of the route's StartWaypoinEvent: a fight point starts the tutorial.
    void OnStartWaypoint(Waypoint* waypoint);
    /// Handler of the tap channel.
    void OnClick(Vector3 mousePos);
    /// Handler of the hand's ShootAvilableEvent: the hooked enemy is in the hand.
    void OnHandShootAvilable();

    void Start() override;
    void OnDestroy() override;

    LayerMask _ignoreRaycast = LayerMask::Nothing();  // layers the tutorial's tap ray passes through
    Ref<Text> _textTip;        // becomes "TAP TO THROW" for the second step
    std::vector<Ref<Enemy>> _enemies;
    FightState _fightState = FightState::NoActive;
    Ref<Grapple> _grapple;
    Ref<Hand> _hand;
    Ref<PlayerFightController> _playerFightController;

protected:
    void StartTutorial() override;
    void EndTutorial() override;

private:
    Routine CorStart();
    /// Real time: the pointer rests on each enemy in turn for `_tapDelay`.
    Routine CorNextTapToEnemy();
    /// Real time: the pointer jumps to a random place every `_tapDelay`.
    Routine CorNextTap();
    void Unsubscribe();
    bool _subscribed = false;
    bool _handSubscribed = false;
};

class AttractEnemyTutorial : public Tutorial {
public:
    /// Handler of the fight channel's EnemyConnectEvent: only an attracting enemy is taught.
    void OnEnemyConnect(Enemy* enemy);
    /// Handler of the tap channel.
    void OnClick(Vector3 mousePosition);
    /// Handler of the taught enemy's EnemyHitedEvent.
    void OnEnemyHited();

    void Start() override;
    void OnDestroy() override;

    LayerMask _ignoreRaycast = LayerMask::Nothing();  // layers the tutorial's tap ray passes through
    Ref<Text> _textTip;        // shown with the pointer
    Ref<AttractingEnemy> _enemy;
    Ref<Grapple> _grapple;
    Ref<PlayerFightController> _playerFightController;
    Ref<Player> _player;
    bool _reached = false;  // the enemy has come within reach of the hand

protected:
    void StartTutorial() override;
    void EndTutorial() override;

private:
    /// Per frame until the enemy is within reach of a strike, then 1 s of real time.
    Routine CorWaitForDistance();
    /// Real time: the pointer is put on the enemy again every `_tapDelay`.
    Routine CorTapToEnemy();
    void Unsubscribe();
    bool _subscribed = false;
};

/// Registers FightTutorial and AttractEnemyTutorial with the data loader.
void RegisterFightTutorialTypes();

}  // namespace game
