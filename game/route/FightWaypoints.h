#pragma once
// The waypoints at which the player fights.
//   AttractEnemyPoint  the player is pulled towards one enemy; near the point a slow-motion fight
//                      with it begins; the point ends 0.7 game s after the enemy dies
//   FightPoint         the player stands at the point while its enemies come at it; the point
//                      ends `_endPointDelay` game s after the last of them dies
// Both raise the fight channel's StartFight and EndFight around their fights; EndFight comes
// right after the waypoint's own end (which may win the level first).
#include <vector>

#include "game/grapple/IHit.h"
#include "game/route/PathWaypoints.h"

namespace game {

class Enemy;
class Weapon;

class AttractEnemyPoint : public AttractPoint {
public:
    /// Once, the first time the player is within `_stopDistance` of the point: the fight's time
    /// scale, StartFight, and the enemy set off.
    void CheckDistance();
    /// The point's own enemy only: back to the default speed, and the end 0.7 game s later.
    void OnEnemyDie(Enemy* enemy);

    /// The start-of-fight test, then the enemy's position, wherever it has gone.
    Vector3 GetWayTransform(float speed) override;
    void StartWay() override;

    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    Ref<Enemy> _enemy;             // set in the scene
    float _fightTimeScale = 0.2f;  // time scale during the fight
    bool _isActivated = false;     // the fight has begun

protected:
    /// AttractPoint's end, then EndFight.
    void EndWay() override;

private:
    Routine CorEndWay(float delay);
};

class FightPoint : public Waypoint {
public:
    /// Counts a death off; the last one starts the end. Nothing once the point has ended.
    void OnEnemyDie(Enemy* enemy);
    /// The enemies of the point still alive.
    const std::vector<Ref<Enemy>>& Enemies() const { return _enemies; }

    Vector3 GetWayTransform(float speed) override;
    Vector3 GetLookTransform() override;
    /// StartWaypoinEvent, StartFight, the weapon into the hand (armed with `_bulletsCount`), then
    /// every enemy set off in order.
    void StartWay() override;

    void Start() override;
    void OnDestroy() override;

    std::vector<Ref<Enemy>> _enemies;              // set in the scene
    float _endPointDelay = 0.5f;                   // game s from the last death to the end
    WeaponType _weaponOnPoint = WeaponType::None;  // set in the scene
    int _bulletsCount = 1;                         // shots of that weapon
    Ref<Transform> _weaponTransform;               // where the weapon waits until the point starts
    Ref<Weapon> _weapon;                           // made for this point at start
    bool _ended = false;

private:
    Routine CorEndWay();

    std::vector<Ref<Enemy>> _setOff;  // StartWay's copy of `_enemies`, sized at start
};

/// Registers AttractEnemyPoint and FightPoint with the data loader.
void RegisterFightWaypointTypes();

}  // namespace game
