/*
 * Runs the fights of two kinds of enemy that share Enemy's killing routines but reach them by
 * different routes. For the charging one, a hook catch in TryConnectToHook starts CorMoveAttack,
 * which moves the body frame by frame, starts the countdown to the player's death and slows time;
 * a blow through OnCkilck sets _IsHited, restores time and starts CorKill. The stationary one
 * starts its countdown in Activate, where it also subscribes to taps and to the level's defeat,
 * and OnDestroy gives both subscriptions back.
 */
#include "game/enemies/EnemyVariants.h"

#include <limits>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/TimeScaler.h"
#include "game/player/Player.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"

namespace game {

namespace {
constexpr float kChargeSpeed = 20;          // units per second of game time
// Going from a scale of 1 to the default _attractTimeScale of 0.2 is a change of 0.8, about four
// frames at this step.
constexpr float kSlowMotionStep = 0.2f;     // time-scale change per frame into the slow motion
constexpr float kNormalSpeedStep = 1.0f;    // back to the default at once
}  // namespace

// --- AttractingEnemy -----------------------------------------------------------------------

float AttractingEnemy::DistanceToPlayer() const {
    // Without a player there is nobody to strike it: it counts as out of reach.
    if (!_player) return std::numeric_limits<float>::infinity();
    return Distance(transform()->position(), _player->transform()->position());
}

// The reach test is strict: with the default of 7, a free enemy at 6.9 units answers HitHand and
// one at exactly 7 answers ShootGrapple.
ShootAction AttractingEnemy::GetClickAction() {
    if (!_isAlive || _IsHited) return ShootAction::None;
    if (DistanceToPlayer() < _distanceToGetHit) return ShootAction::HitHand;
    return _IsConnected ? ShootAction::None : ShootAction::ShootGrapple;
}

void AttractingEnemy::GetConnect(Transform* /*connector*/) {}

// The distance is measured again at the moment of the click, to where the player is now and not to
// the charge's fixed target. A click from out of reach does nothing and leaves no log line.
void AttractingEnemy::OnCkilck(Vector3 hitPoint, RagdolledBone* bone) {
    if (_IsHited) {
        Log::Info("hited");
        return;
    }
    if (DistanceToPlayer() < _distanceToGetHit) GetHit(hitPoint, bone);
}

InHandAction AttractingEnemy::GetConnectAction() { return InHandAction::None; }

HookConnectAction AttractingEnemy::GetHookConnectAction() { return HookConnectAction::StartHit; }

// A refusal returns before anything is changed, so the enemy carries on with what it was doing.
bool AttractingEnemy::TryConnectToHook(Hook* /*hook*/) {
    if ((_ragdollController && _ragdollController->Ragdolled()) || _IsAttacking) return false;
    // Has to come before CorMoveAttack is started, because it would end that routine too.
    StopAllCoroutines();
    _IsConnected = true;
    if (_bodyCollider) Destroy(_bodyCollider.get());
    StartCoroutine(CorMoveAttack());
    EnemyConnect();
    return true;
}

void AttractingEnemy::ChargeStep(Vector3 target) {
    if (!_characterController) return;
    // The step scales with game time, so slow motion slows the charge as well: at a time scale of
    // 0.2 the enemy covers 4 units per real second instead of 20.
    _characterController->Move(Normalize(target - transform()->position()) * kChargeSpeed * Time::deltaTime());
}

// Charges in three stretches, each ending at a smaller or equal distance from the fixed target: up
// to the attack, up to the slow motion, then up to _distanceToAttack. With the defaults of 10 and
// 10 the second loop is passed without a frame's wait, so attack and slow motion begin together.
Routine AttractingEnemy::CorMoveAttack() {
    if (!_player) {
        Log::Error("AttractingEnemy '" + gameObject()->name() + "' found no Player to charge at");
        co_return;
    }
    // Fixed once, at the enemy's own height: the charge runs level and does not follow the player.
    Vector3 target = _player->transform()->position();
    target.y = transform()->position().y;
    auto distance = [&] { return Distance(transform()->position(), target); };

    while (distance() > _distanceToStartAttack) {
        ChargeStep(target);
        co_await EndOfFrame{};
    }
    if (_animator) _animator->SetTrigger("AttackAttract");
    // The test keeps a second countdown from starting beside one already running. The delay is in
    // game time, so 5 s of it would last 25 real seconds at a time scale of 0.2.
    if (!_IsAttacking) StartCoroutine(CorKillPlayer(_attractAnimationKillDelay));
    while (distance() > _distanceToStartSlowMotion) {
        ChargeStep(target);
        co_await EndOfFrame{};
    }
    // A blow already under way restores normal speed; the slow motion comes a frame after it.
    if (_IsHited) co_await NextFrame{};
    TimeScaler::MoveTo(_attractTimeScale, kSlowMotionStep);
    while (distance() >= _distanceToAttack) {
        ChargeStep(target);
        co_await EndOfFrame{};
    }
}

void AttractingEnemy::GetHit(Vector3 hitPoint, RagdolledBone* bone) {
    // An enemy struck without having been caught still has its body collider, so it is removed
    // here as in TryConnectToHook.
    if (_bodyCollider) Destroy(_bodyCollider.get());
    _IsHited = true;  // from now on its attack cannot kill the player
    TimeScaler::MoveTo(FlySettings::DefalutTimeScale(), kNormalSpeedStep);
    StartCoroutine(CorKill(hitPoint, bone));
    // Raised last, so handlers find _IsHited set and the killing routine started.
    EnemyHitedEvent.Raise();
}

// --- EnemyPoint ----------------------------------------------------------------------------

ShootAction EnemyPoint::GetClickAction() { return ShootAction::HitHand; }

void EnemyPoint::Activate() {
    StartCoroutine(CorKillPlayer(_animationKillDelay));
    InputHandlers::ClickEvent.Subscribe(this, &EnemyPoint::OnPanelClick);
    LevelHandlers::DefeatLevelEvent.Subscribe(this, &EnemyPoint::OnDefeat);
}

void EnemyPoint::OnCkilck(Vector3 hitPoint, RagdolledBone* bone) {
    if (_hited) return;
    StartCoroutine(CorKill(hitPoint, bone));
    // Without this, a later tap would start a second CorKill through OnPanelClick.
    InputHandlers::ClickEvent.Unsubscribe(this, &EnemyPoint::OnPanelClick);
}

// The tapped position is ignored; the blow uses the bone and the marker set in the data. A missing
// marker costs only the position, and the blow still lands.
void EnemyPoint::OnPanelClick(Vector3 /*mousePos*/) {
    if (_hited) return;
    Vector3 at = transform()->position();
    if (_hitTransorm)
        at = _hitTransorm->position();
    else
        Log::Error("EnemyPoint '" + gameObject()->name() + "' has no _hitTransorm; the blow shows at its feet");
    StartCoroutine(CorKill(at, _boneToKill.get()));
    InputHandlers::ClickEvent.Unsubscribe(this, &EnemyPoint::OnPanelClick);
}

// The tap subscription stays in place here; the flag turns its handler into a no-op until
// OnDestroy removes it.
void EnemyPoint::OnDefeat() {
    _hited = true;
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &EnemyPoint::OnDefeat);
}

// The channels are shared and can outlive this enemy, so no handler may stay behind. The tap
// handler may already have been removed by a blow, and the defeat handler by OnDefeat.
void EnemyPoint::OnDestroy() {
    Enemy::OnDestroy();
    InputHandlers::ClickEvent.Unsubscribe(this, &EnemyPoint::OnPanelClick);
    LevelHandlers::DefeatLevelEvent.Unsubscribe(this, &EnemyPoint::OnDefeat);
}

// --- data ----------------------------------------------------------------------------------

void RegisterEnemyVariantTypes() {
    Types::Add<AttractingEnemy>("AttractingEnemy")
        .Base<Enemy>()
        .Field("_attractTimeScale", &AttractingEnemy::_attractTimeScale, Range::Between(0, 10))
        .Field("_distanceToStartAttack", &AttractingEnemy::_distanceToStartAttack, Range::Between(0, 1e4))
        .Field("_distanceToStartSlowMotion", &AttractingEnemy::_distanceToStartSlowMotion, Range::Between(0, 1e4))
        .Field("_distanceToGetHit", &AttractingEnemy::_distanceToGetHit, Range::Between(0, 1e4))
        .Field("_attractAnimationKillDelay", &AttractingEnemy::_attractAnimationKillDelay, Range::Between(0, 3600));
    // As _hited is a data field, an enemy loaded with it true ignores blows from the start.
    Types::Add<EnemyPoint>("EnemyPoint")
        .Base<Enemy>()
        .Field("_boneToKill", &EnemyPoint::_boneToKill)
        .Field("_hitTransorm", &EnemyPoint::_hitTransorm)
        .Field("_hited", &EnemyPoint::_hited);
}

}  // namespace game
