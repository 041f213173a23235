/*
 * Runs the two kinds of waypoint that hold a fight, from the signal that opens it to the one that
 * closes it. AttractEnemyPoint polls the player's distance and opens its fight once, while
 * FightPoint opens it as soon as its way starts. From then on the enemies' death events drive
 * both: a handler starts a coroutine, which waits and then ends the way and the fight. Start must
 * have subscribed to those events first, or no death would be noticed. FightPoint's enemy list
 * shrinks with the deaths and so doubles as its counter.
 */
#include "game/route/FightWaypoints.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "game/enemies/Enemy.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/Sound.h"
#include "game/frame/TimeScaler.h"
#include "game/grapple/Hand.h"
#include "game/player/Player.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponsManager.h"

namespace game {

namespace {
// Counted in game time, so slow motion stretches it: at a time scale of 0.2 these 0.7 s would take
// 3.5 real seconds.
constexpr float kAttractEndDelay = 0.7f;        // game s from the enemy's death to the end
constexpr float kFightTimeScaleStep = 10.0f;    // reached in one step
constexpr float kDefaultTimeScaleStep = 0.25f;  // per frame, back to the default
}  // namespace

// --- AttractEnemyPoint ---------------------------------------------------------------------

void AttractEnemyPoint::Start() {
    // AttractPoint::Awake has already stored its own type here, so this has to run later to
    // replace it.
    _type = WaypointType::AttractEnemyPoint;
    if (_enemy)
        _enemy->EnemyDieEvent.Subscribe(this, &AttractEnemyPoint::OnEnemyDie);
    else
        Log::Error(gameObject()->transform()->Path() + ": AttractEnemyPoint has no _enemy");
}

void AttractEnemyPoint::OnDestroy() {
    if (_enemy) _enemy->EnemyDieEvent.Unsubscribe(this, &AttractEnemyPoint::OnEnemyDie);
}

void AttractEnemyPoint::FixedUpdate() {
    // Tests the distance on physics steps as well, so the fight can begin even when
    // GetWayTransform is not being called.
    if (_started && !_isActivated) CheckDistance();
}

void AttractEnemyPoint::CheckDistance() {
    // GetWayTransform calls in without looking at the flag, so the once-only rule is kept here.
    if (_isActivated) return;
    // The player may not have been found yet. If Init finds none either, nothing is changed and
    // the next call tries again.
    if (!_player) Init();
    if (!_player) return;
    if (Distance(transform()->position(), _player->transform()->position()) > _stopDistance) return;
    TimeScaler::MoveTo(_fightTimeScale, kFightTimeScaleStep);
    PlaySound(Sound::SlowMotion);
    // Set before the signal and the enemy's activation, so that a listener that leads back into
    // CheckDistance returns at once instead of opening the fight twice.
    _isActivated = true;
    FIghtHandlers::StartFight(this);
    if (_enemy) _enemy->Activate();
}

// Unlike AttractPoint's version, reaching the stop distance here does not raise EndWaypoint: it
// opens the fight, and the enemy's death ends the way. If the enemy is gone, the point's own
// position stands in.
Vector3 AttractEnemyPoint::GetWayTransform(float) {
    CheckDistance();
    return _enemy ? _enemy->transform()->position() : transform()->position();
}

void AttractEnemyPoint::StartWay() { AttractPoint::StartWay(); }

void AttractEnemyPoint::OnEnemyDie(Enemy* enemy) {
    if (!_enemy || enemy != _enemy.get()) return;
    // Speed starts returning at the moment of death, while the end of the way waits for the
    // coroutine.
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), kDefaultTimeScaleStep);
    StartCoroutine(CorEndWay(kAttractEndDelay));
}

Routine AttractEnemyPoint::CorEndWay(float delay) {
    co_await WaitForSeconds{delay};
    EndWay();
}

void AttractEnemyPoint::EndWay() {
    // The base goes first, so the highlight is already off when EndFight is raised.
    AttractPoint::EndWay();
    FIghtHandlers::EndFight(this);
}

// --- FightPoint ----------------------------------------------------------------------------

void FightPoint::Start() {
    // Room for the whole list is taken now, so that copying the enemies in StartWay need not
    // allocate.
    _setOff.reserve(_enemies.size());
    const Vector3 point = transform()->position();
    for (const Ref<Enemy>& enemy : _enemies) {
        if (!enemy) continue;
        enemy->EnemyDieEvent.Subscribe(this, &FightPoint::OnEnemyDie);
        Transform* body = enemy->transform();
        // The target takes the enemy's own height, so the body only turns about the vertical and
        // does not tilt. With the point at y = 5 and the body at y = 2, it looks at y = 2.
        body->LookAt(Vector3(point.x, body->position().y, point.z));
    }
    _type = WaypointType::FightPoint;
    _lastPoint = _firstPoint = transform();
    Init();
    // The subscriptions and the type are in place by now, so leaving early here or below costs
    // only the weapon, not the fight.
    if (_weaponOnPoint == WeaponType::None) return;
    if (!WeaponsManager::Instance) {
        Log::Error(gameObject()->transform()->Path() + ": FightPoint gives a weapon, but the scene has no WeaponsManager");
        return;
    }
    _weapon = WeaponsManager::Instance->GetWeapon(_weaponOnPoint);
    if (_weapon && _weaponTransform)
        _weapon->transform()->SetPositionAndRotation(_weaponTransform->position(), _weaponTransform->rotation());
}

void FightPoint::OnDestroy() {
    for (const Ref<Enemy>& enemy : _enemies)
        if (enemy) enemy->EnemyDieEvent.Unsubscribe(this, &FightPoint::OnEnemyDie);
}

void FightPoint::StartWay() {
    Waypoint::StartWay();
    FIghtHandlers::StartFight(this);
    // The weapon is handed over before any enemy is set off. Without a hand the error is logged
    // and the fight goes on unarmed.
    if (_weaponOnPoint != WeaponType::None && _weapon) {
        Player* player = General::Instance ? General::Instance->Player() : nullptr;
        if (Hand* hand = player ? player->Hand() : nullptr) {
            hand->Connect(_weapon.get());
            _weapon->Init(hand, _bulletsCount);
        } else {
            Log::Error(gameObject()->transform()->Path() + ": FightPoint has no player's hand to give its weapon to");
        }
    }
    // A copy: an enemy may die while it is set off, which changes the list. It is taken out of the
    // member while in use, so a start from inside an Activate makes its own.
    std::vector<Ref<Enemy>> enemies = std::move(_setOff);
    enemies.assign(_enemies.begin(), _enemies.end());
    for (const Ref<Enemy>& enemy : enemies)
        if (enemy) enemy->Activate();
    // Clearing drops the references but keeps the storage, which goes back to the member for the
    // next start.
    enemies.clear();
    _setOff = std::move(enemies);
}

Vector3 FightPoint::GetWayTransform(float) { return transform()->position(); }

Vector3 FightPoint::GetLookTransform() { return LookTarget(kLookDontRotate); }

void FightPoint::OnEnemyDie(Enemy* enemy) {
    if (_ended) return;
    auto it = std::find_if(_enemies.begin(), _enemies.end(), [&](const Ref<Enemy>& e) { return e == enemy; });
    // An enemy that is not in the list, or was already counted off, changes nothing.
    if (it == _enemies.end()) return;
    _enemies.erase(it);
    // With three enemies the first two deaths leave two and one entries, and the third empties the
    // list and starts the end.
    if (_enemies.empty()) StartCoroutine(CorEndWay());
}

Routine FightPoint::CorEndWay() {
    co_await WaitForSeconds{_endPointDelay};
    // Set before the end is announced, so deaths reported from then on are ignored by OnEnemyDie.
    _ended = true;
    EndWay();
    FIghtHandlers::EndFight(this);
}

void RegisterFightWaypointTypes() {
    Types::Add<AttractEnemyPoint>("AttractEnemyPoint")
        .Base<AttractPoint>()
        .Field("_enemy", &AttractEnemyPoint::_enemy)
        .Field("_fightTimeScale", &AttractEnemyPoint::_fightTimeScale, Range::Between(0, 10))
        .Field("_isActivated", &AttractEnemyPoint::_isActivated)
        .Method("CheckDistance", &AttractEnemyPoint::CheckDistance);
    // `_setOff` is not registered: StartWay refills it from `_enemies` at each start and leaves it
    // empty.
    Types::Add<FightPoint>("FightPoint")
        .Base<Waypoint>()
        .Field("_enemies", &FightPoint::_enemies)
        .Field("_endPointDelay", &FightPoint::_endPointDelay, Range::Between(0, 3600))
        .Field("_weaponOnPoint", &FightPoint::_weaponOnPoint)
        .Field("_bulletsCount", &FightPoint::_bulletsCount, Range::Between(0, 1000))
        .Field("_weaponTransform", &FightPoint::_weaponTransform)
        .Field("_weapon", &FightPoint::_weapon)
        .Field("_ended", &FightPoint::_ended);
}

}  // namespace game
