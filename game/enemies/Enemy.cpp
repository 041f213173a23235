/*
 * Runs an enemy as coroutines over shared flags: walking, attacking, standing up, changing scale
 * and dying. Activate starts the walk, which hands over to the attack; bone events bring in taps
 * and hits, and a throw leads to Kill after a delay. A survived hit, a catch, a throw and a death
 * first call StopAllCoroutines and then start what comes next. That order matters, since a routine
 * started before the stop would be cancelled with the rest.
 */
#include "game/enemies/Enemy.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Face.h"
#include "game/frame/EffectsManager.h"
#include "game/frame/Handlers.h"
#include "game/frame/Sound.h"
#include "game/grapple/Hook.h"
#include "game/player/Player.h"
#include "game/ragdoll/RagdollController.h"
#include "game/ragdoll/RagdolledBone.h"

namespace game {

namespace {

constexpr int kDeadBoneLayer = 9;
constexpr float kBoneMassDivider = 5;        // bones weigh a fifth of the figure's build
constexpr float kPlayerRagdollDelay = 0.3f;  // game s from the fatal blow to the player's fall
constexpr float kThrowImpulsePerKg = 10;     // a throw's impulse on each bone, per kg of it
constexpr float kThrowLift = 0.45f;          // added to the direction's height: a thrown body arcs

// Shows nothing when there is no effects manager or it hands out no effect, so callers need no
// checks of their own.
void ShowBounce(Vector3 position) {
    if (!EffectsManager::Instance) return;
    if (GameObject* effect = EffectsManager::Instance->GetEffect(EffectType::Bounce))
        effect->transform()->position(position);
}

}  // namespace

// --- start-up and the frame ----------------------------------------------------------------

void Enemy::Start() { StartCoroutine(CorStart()); }

// Works in two stages around one wait. References, start scale and the animator subscription come
// first; until the second stage has run, taps and hits on the bones do not reach this enemy.
Routine Enemy::CorStart() {
    pastPosition = transform()->position();
    _characterController = GetComponent<CharacterController>();
    _player = FindObjectOfType<Player>();
    _startScale = transform()->localScale();
    if (_ragdollController) _ragdollController->AnimatorEnableEvent.Subscribe(this, &Enemy::OnAnimatorEnable);
    _jointCorrector = GetComponent<JointCorrector>();
    // The upper bound is exclusive, so the idle number is 0 or 1.
    if (_animator)
        _animator->SetInteger("IdleNum", Random::Range(0, 2));
    else
        Log::Error("Enemy '" + gameObject()->name() + "' has no animator");

    co_await EndOfFrame{};

    _face = GetComponentInChildren<Face>();
    if (_face) {
        EnemyDieEvent.Subscribe(_face.get(), &Face::OnUnitKill);
        EnemyConnectedEvent.Subscribe(_face.get(), &Face::OnUnitHit);
    }
    for (RagdolledBone* bone : GetComponentsInChildren<RagdolledBone>()) {
        bone->HitBone.Subscribe(this, &Enemy::GetHit);
        bone->ConnectEvent.Subscribe(this, &Enemy::GetConnect);
        bone->SetEnemy(this);
        // A bone of 10 becomes 2. Blow pushes are not scaled by mass, so they move the lighter
        // bones five times as fast; a throw multiplies by mass and keeps its speed.
        if (auto* body = bone->GetComponent<Rigidbody>()) body->mass(body->mass() / kBoneMassDivider);
        bone->ThrowEvent.Subscribe(this, &Enemy::OnThrow);
        bone->ClickEvent.Subscribe(this, &Enemy::OnCkilck);
    }
}

// Keeps the position of the latest Update for TryConnectToHook, which puts the caught figure back
// there.
void Enemy::Update() { pastPosition = transform()->position(); }

void Enemy::OnDestroy() {
    if (_face) {
        EnemyDieEvent.Unsubscribe(_face.get(), &Face::OnUnitKill);
        EnemyConnectedEvent.Unsubscribe(_face.get(), &Face::OnUnitHit);
    }
    // The click events below are reached through the controller's bone list, so without a
    // controller there is nothing more to drop.
    if (!_ragdollController) return;
    _ragdollController->AnimatorEnableEvent.Unsubscribe(this, &Enemy::OnAnimatorEnable);
    for (const Ref<Rigidbody>& body : _ragdollController->Bones()) {
        if (!body) continue;
        if (auto* bone = body->GetComponent<RagdolledBone>()) bone->ClickEvent.Unsubscribe(this, &Enemy::OnCkilck);
    }
}

// Later SetBool and SetTrigger calls go through this reference, so it must follow the ragdoll
// controller when that enables another animator.
void Enemy::OnAnimatorEnable(Animator* animator) { _animator = animator; }

// --- approach and attack -------------------------------------------------------------------

void Enemy::Activate() { StartCoroutine(CorMoveToPlayer()); }

// Walks frame by frame until the target is within reach, then starts the attack. With the default
// speed 3 and reach 5.5, a target 20 units away takes about (20 - 5.5) / 3 = 4.8 s. Without a
// character controller the enemy turns but does not advance.
Routine Enemy::CorMoveToPlayer() {
    if (_animator) _animator->SetBool("Move", true);
    if (!_player) {
        Log::Error("Enemy '" + gameObject()->name() + "' found no Player to walk to");
        co_return;
    }
    // Fixed once: an approach does not follow the player.
    Vector3 target = _player->transform()->position();
    // Levels the target with the enemy, so LookAt turns the figure without tilting it up or down
    // towards a player at another height.
    target.y = transform()->position().y;
    for (;;) {
        const bool ragdolled = _ragdollController && _ragdollController->Ragdolled();
        // While connected or ragdolled the walk pauses instead of ending, and the distance is not
        // tested either, so no attack starts from that state.
        if (!_IsConnected && !ragdolled) {
            transform()->LookAt(target);
            if (_characterController) {
                _characterController->Move(transform()->forward() * _speed * Time::deltaTime());
                _characterController->Move(-kUp * _velocity * Time::deltaTime());
            }
            if (Distance(transform()->position(), target) <= _distanceToAttack) break;
        }
        // Stands outside the condition on purpose: a paused walk must yield as well, or the loop
        // would spin without giving the frame back.
        co_await EndOfFrame{};
    }
    StartCoroutine(CorKillPlayer(_animationKillDelay));
}

// Raises the attacking flag before the wind-up, which opens the time in which a tap counts as a
// hand blow. With the defaults the player is killed 1 s after the trigger and falls 0.3 s later.
Routine Enemy::CorKillPlayer(float killDelay) {
    _IsAttacking = true;
    if (!_player || !_player->Alive()) {
        if (_animator) _animator->SetBool("Move", false);
        co_return;
    }
    if (_animator) _animator->SetTrigger("Attack");
    co_await WaitForSeconds{killDelay};
    // The wait gives other code time to act, so the enemy's state is tested again before the
    // player is killed.
    if (!_isAlive || _IsHited) co_return;
    if (_player) _player->Kill(kPlayerRagdollDelay);
    _IsAttacking = false;
    if (_animator) _animator->SetBool("Move", false);
}

// --- taps and blows ------------------------------------------------------------------------

ShootAction Enemy::GetClickAction() {
    if (_IsAttacking) return _attractWhenAttacking ? ShootAction::ShootGrapple : ShootAction::HitHand;
    return ShootAction::ShootGrapple;
}

void Enemy::OnCkilck(Vector3 hitPoint, RagdolledBone* bone) {
    if (_IsAttacking) StartCoroutine(CorKill(hitPoint, bone));
}

Routine Enemy::CorKill(Vector3 hitPoint, RagdolledBone* bone) {
    // Held as a Ref across the wait, because the bone may be destroyed before the blow lands.
    Ref<RagdolledBone> struck = bone;
    co_await WaitForSeconds{_killDelay};
    // Read after the wait, so the push points away from where the player stands when the blow
    // lands.
    const Vector3 from = _player ? _player->transform()->position() : hitPoint;
    PlaySound(Sound::Blow);  // the swing lands whether or not it takes effect
    Hit(from, _handHitForce, false, struck.get());
    ShowBounce(hitPoint);  // the swing shows whether or not it took effect
}

void Enemy::Hit(Vector3 fromVecotor, float force, bool immediately, RagdolledBone* hitedBone) {
    if (!immediately && !_killOnConnect) return;
    if (_ragdollController) {
        _ragdollController->ActivateRagdoll();
        // One push for the whole body, measured from the root. With the blow from the origin, the
        // enemy at (0, 0, 5) and force 4, each bone gets (0, 0, 4) and the struck one (0, 0, 8) in
        // total.
        const Vector3 push = Normalize(transform()->position() - fromVecotor) * force;
        for (const Ref<Rigidbody>& body : _ragdollController->Bones())
            if (body) _ragdollController->PushBone(body.get(), push);
        if (hitedBone)
            if (auto* body = hitedBone->GetComponent<Rigidbody>()) _ragdollController->PushBone(body, push);
    }
    // Outside the ragdoll block, so an enemy without a controller dies too.
    Kill();
}

// Drops the enemy into its ragdoll, pushes the struck bone, takes the damage and then chooses
// between death and standing up. Dead enemies still pass through the first steps, so their bodies
// react to hits.
void Enemy::GetHit(RagdolledBone* bone, Vector3 fromVecotor, int damage, HitAction hitAction) {
    if (hitAction == HitAction::Simple && !_hitable) return;
    if (_bodyCollider) _bodyCollider->enabled(false);
    if (_ragdollController) _ragdollController->ActivateRagdoll();
    // Limits the push and the effect, not the damage: with a delay of 0.2 s, a second hit 0.1 s
    // after the first does not push but still costs health.
    if (Time::time() >= _timeNextHit) {
        auto* body = bone ? bone->GetComponent<Rigidbody>() : nullptr;
        if (body && _ragdollController) {
            const Vector3 push = Normalize(bone->transform()->position() - fromVecotor) * _hitForce;
            _ragdollController->PushBone(body, push);
        }
        _timeNextHit = Time::time() + _hitDelay;
        ShowBounce(fromVecotor);
    }
    _health -= damage;
    if (!_isAlive) return;
    // From health 5, three hits of 2 leave 3, 1 and -1, so the third one kills.
    if (_health <= 0) {
        Kill();
        return;
    }
    // Cancels the walk, a pending attack and an earlier stand-up, so a further hit restarts the
    // time on the ground: hits at 0 s and 0.6 s with a delay of 1 s give a stand-up at 1.6 s.
    StopAllCoroutines();
    StartCoroutine(CorStandUp(_standUpDelay));
}

void Enemy::GetConnect(Transform* /*connector*/) {}

void Enemy::OnThrow(Vector3 /*diraction*/) {}

void Enemy::ConnectAssign() {}

// --- death and standing up -----------------------------------------------------------------

void Enemy::Kill() {
    if (!_isAlive) return;
    // Must come before CorDeactivateHit is started below, or that routine would be stopped as well
    // and the body would go on striking.
    StopAllCoroutines();
    FIghtHandlers::EnemyDie(this);  // its handlers still see the enemy alive
    // Cleared before the event, so its handlers see a dead enemy and a Kill called from one of
    // them returns at once.
    _isAlive = false;
    EnemyDieEvent.Raise(this);
    if (_bodyCollider) Destroy(_bodyCollider.get());
    StartCoroutine(CorDeactivateHit());
}

// Ends the body's time as a striker: after the delay the bones change layer and the flag read by
// IsActivatedHit goes off.
Routine Enemy::CorDeactivateHit() {
    co_await WaitForSeconds{_timeToDestroyHit};
    if (_ragdollController)
        for (const Ref<Rigidbody>& body : _ragdollController->Bones())
            if (body) body->gameObject()->layer(kDeadBoneLayer);
    _IsActivatedHit = false;
}

Routine Enemy::CorStandUp(float delay) {
    co_await WaitForSeconds{delay};
    if (!_ragdollController) co_return;
    // Without a player the figure faces a point one step ahead of itself, which keeps its present
    // heading.
    const Vector3 look = _player ? _player->transform()->position() : transform()->position() + transform()->forward();
    _ragdollController->DeactivateRagdoll(look);
    while (_ragdollController && _ragdollController->Ragdolled()) co_await EndOfFrame{};
    // Waits for the ragdoll to finish, so the standing collider does not come back while the
    // figure is still lying.
    if (_bodyCollider) _bodyCollider->enabled(true);
    // A new approach reads the player's position afresh, so the enemy heads for where the player
    // is now.
    StartCoroutine(CorMoveToPlayer());
}

// --- the hook and the hand -----------------------------------------------------------------

InHandAction Enemy::GetConnectAction() { return InHandAction::HandConnectAnimation; }

HookConnectAction Enemy::GetHookConnectAction() { return HookConnectAction::WaitConnect; }

WeaponShootAction Enemy::GetShootAction(Vector3 /*diraction*/) { return WeaponShootAction::Throw; }

Ref<Component> Enemy::GetObject() { return Ref<Component>(this); }

bool Enemy::TryConnectToHook(Hook* hook) {
    // Refusals come before the first change, so a failed catch leaves walk, parent and scale as
    // they were.
    if ((_ragdollController && _ragdollController->Ragdolled()) || !_isAlive || _IsConnected) return false;
    if (!hook) return false;
    // Stops the walk and a pending attack; CorGrow has to start after this line to survive it.
    StopAllCoroutines();
    if (_animator) _animator->SetTrigger("Grap");
    transform()->SetParent(hook->transform(), true);
    transform()->position(pastPosition);
    StartCoroutine(CorGrow(_startScale / _scaleDivider));
    EnemyConnect();  // its handlers still see the enemy unconnected
    _IsConnected = true;
    if (_bodyCollider) Destroy(_bodyCollider.get());
    return true;
}

void Enemy::EnemyConnect() {
    EnemyConnectedEvent.Raise();
    FIghtHandlers::EnemyConnect(this);
}

void Enemy::ConnectToHand(Hand* /*hand*/) {
    if (_animator) _animator->SetBool("Connected", true);
}

// Turns the caught figure into a flying ragdoll. The stop ends growth still under way before the
// scale heads back to its start value and the countdown to death begins.
void Enemy::ShootDiraction(Vector3 diraction, float /*force*/, float /*throYBias*/) {
    if (_ragdollController) {
        _ragdollController->ActivateRagdoll();
        // The direction (0, 0, 1) gives (0, 4.5, 10) per kg, so a bone of mass 2 gets (0, 9, 20).
        // Scaling by mass gives heavy and light bones the same change of speed.
        const Vector3 perKg = Vector3(diraction.x, diraction.y + kThrowLift, diraction.z) * kThrowImpulsePerKg;
        for (const Ref<Rigidbody>& body : _ragdollController->Bones())
            if (body) _ragdollController->PushBone(body.get(), perKg * body->mass());
    }
    StopAllCoroutines();
    StartCoroutine(CorGrow(_startScale));
    StartCoroutine(CorKillAfterThrow());
    transform()->SetParent(nullptr, true);
    _IsConnected = false;
    _isThrowd = true;
}

void Enemy::Drop(bool /*down*/) { ShootDiraction(kZero, 1, 0); }

void Enemy::ShootPoint(Vector3 /*point*/) {
    Log::Error("Enemy '" + gameObject()->name() + "': ShootPoint called, but an enemy is thrown, never shot");
}

// Serves both ways: a start scale of 1 goes to 1 / 0.6 = 1.67 when caught and back to 1 when
// thrown. Without a JointCorrector the scale stays as it is.
Routine Enemy::CorGrow(Vector3 targetScale) {
    if (!_jointCorrector) {
        Log::Error("Enemy '" + gameObject()->name() + "' has no JointCorrector to keep its joints while it grows");
        co_return;
    }
    while (!Equal(transform()->localScale(), targetScale)) {
        transform()->localScale(MoveTowards(transform()->localScale(), targetScale, _divideSpeed * Time::deltaTime()));
        // Runs after each step of the scale, so the joints are corrected for the size just set;
        // the reference is tested again because frames pass in between.
        if (_jointCorrector) _jointCorrector->Correcting();
        co_await EndOfFrame{};
    }
}

Routine Enemy::CorKillAfterThrow() {
    co_await WaitForSecondsRealtime{_dieAfterThrowDelay};  // real time: dies on time even when paused
    Kill();
}

// --- data ----------------------------------------------------------------------------------

void RegisterEnemyTypes() {
    // The strings are the names the data uses, so renaming a member must leave them alone.
    // `_scaleDivider` has to be above zero because the start scale is divided by it.
    Types::Add<Enemy>("Enemy")
        .Field("_speed", &Enemy::_speed, Range::Between(0, 1000))
        .Field("_distanceToAttack", &Enemy::_distanceToAttack, Range::Between(0, 1e4))
        .Field("_velocity", &Enemy::_velocity, Range::Between(0, 1000))
        .Field("_scaleDivider", &Enemy::_scaleDivider, Range::Above(0, 1000))
        .Field("_divideSpeed", &Enemy::_divideSpeed, Range::Between(0, 1000))
        .Field("_timeToDestroyHit", &Enemy::_timeToDestroyHit, Range::Between(0, 3600))
        .Field("_animationKillDelay", &Enemy::_animationKillDelay, Range::Between(0, 3600))
        .Field("_dieAfterThrowDelay", &Enemy::_dieAfterThrowDelay, Range::Between(0, 3600))
        .Field("_killDelay", &Enemy::_killDelay, Range::Between(0, 3600))
        .Field("_handHitForce", &Enemy::_handHitForce, Range::Between(0, 1e4))
        .Field("_hitForce", &Enemy::_hitForce, Range::Between(0, 1e4))
        .Field("_attractWhenAttacking", &Enemy::_attractWhenAttacking)
        .Field("_hitable", &Enemy::_hitable)
        .Field("_killOnConnect", &Enemy::_killOnConnect)
        .Field("_ragdollController", &Enemy::_ragdollController)
        .Field("_animator", &Enemy::_animator)
        .Field("_bodyCollider", &Enemy::_bodyCollider)
        .Field("_standUpDelay", &Enemy::_standUpDelay, Range::Between(0, 3600))
        .Field("_health", &Enemy::_health, Range::Between(0, 1000))
        .Field("_hitDelay", &Enemy::_hitDelay, Range::Between(0, 3600))
        .Field("_characterController", &Enemy::_characterController)
        .Field("_jointCorrector", &Enemy::_jointCorrector)
        .Field("_startScale", &Enemy::_startScale, Range::Above(0, 1e5))
        .Field("_player", &Enemy::_player)
        .Field("_IsActivatedHit", &Enemy::_IsActivatedHit)
        .Field("_isAlive", &Enemy::_isAlive)
        .Field("_IsConnected", &Enemy::_IsConnected)
        .Field("_IsAttacking", &Enemy::_IsAttacking)
        .Field("_isThrowd", &Enemy::_isThrowd)
        .Field("_IsHited", &Enemy::_IsHited)
        .Field("pastPosition", &Enemy::pastPosition, Range::Between(-1e6, 1e6))
        .Field("_timeNextHit", &Enemy::_timeNextHit, Range::Between(0, 1e9));
}

}  // namespace game
