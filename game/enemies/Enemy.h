#pragma once
// An enemy of the fights: the component on the root of every enemy figure.
//   Waiting      idle until its fight point calls Activate
//   Approaching  walks straight at a target point fixed beside the player
//   Attacking    plays "Attack"; `_animationKillDelay` game seconds later the player dies
//   Lying        a surviving bone hit: ragdolled for `_standUpDelay`, then stands up and walks on
//   Caught       on the hook or in the hand, grown by 1/`_scaleDivider`
//   Thrown       a ragdoll that dies `_dieAfterThrowDelay` seconds of real time after the throw
//   Dead         final; the body strikes other enemies for `_timeToDestroyHit` more game seconds
// Blows reach it only through its bones (RagdolledBone), which it wires to itself one frame after
// it starts. Variants override the virtual operations; fields are theirs to use.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/grapple/IHit.h"

namespace engine {
class Animator;
class CharacterController;
class Collider;
}  // namespace engine

namespace game {

class Face;
class JointCorrector;
class Player;
class RagdollController;
class RagdolledBone;

class Enemy : public Component, public IInHandObject {
public:
    using EnemyDieHandler = void(Enemy* enemy);
    using StateHandler = void();

    /// Once, when the enemy dies, with the enemy itself (already not alive).
    Event<Enemy*> EnemyDieEvent;
    /// When the hook catches the enemy (still not connected while it is raised).
    Event<> EnemyConnectedEvent;

    // --- overridable, in the game's slot order ------------------------------------------------
    /// What a tap on one of its bones means: HitHand while attacking (ShootGrapple with
    /// `_attractWhenAttacking`), else ShootGrapple.
    virtual ShootAction GetClickAction();
    /// A forced blow from `fromVecotor`: ragdoll, every bone pushed by the unit direction x
    /// `force` (`hitedBone` twice), then Kill. The hand's blow (`immediately` false) acts only
    /// with `_killOnConnect`; an explosion passes true and no bone.
    virtual void Hit(Vector3 fromVecotor, float force, bool immediately, RagdolledBone* hitedBone);
    /// Starts the approach; called by the fight point that owns the enemy.
    virtual void Activate();
    /// Once only: FIghtHandlers::EnemyDie (still alive), then EnemyDieEvent (dead). Does not
    /// switch the ragdoll on.
    virtual void Kill();
    /// The start routine: records the start state, then one frame later wires face and bones.
    virtual Routine CorStart();
    /// Handler of every bone's ConnectEvent; does nothing.
    virtual void GetConnect(Transform* connector);
    /// Handler of every bone's ClickEvent: an attacking enemy takes the hand's blow.
    virtual void OnCkilck(Vector3 hitPoint, RagdolledBone* bone);
    /// The destruction handler: drops what outlives the enemy's own figure (the face's handlers,
    /// the ragdoll controller's and the bones' click events); the bones' other events die with them.
    void OnDestroy() override;

    // --- IInHandObject ------------------------------------------------------------------------
    /// Ragdoll, every bone pushed by (d.x, d.y + 0.45, d.z) x 10 x its mass, back to the start
    /// scale, dies `_dieAfterThrowDelay` real seconds later. `force` and `throYBias` are unused.
    void ShootDiraction(Vector3 diraction, float force, float throYBias) final;
    /// An enemy never answers Shoot: a call is a programming error (logged) and changes nothing.
    void ShootPoint(Vector3 point) final;
    /// Always Throw.
    WeaponShootAction GetShootAction(Vector3 diraction) final;
    /// HandConnectAnimation.
    InHandAction GetConnectAction() override;
    /// WaitConnect.
    HookConnectAction GetHookConnectAction() override;
    /// The enemy itself.
    Ref<Component> GetObject() final;
    /// False (and nothing changes) while ragdolled, dead or caught; else the enemy rides the hook,
    /// grows, raises its connect events and is connected.
    bool TryConnectToHook(Hook* hook) override;
    /// Sets "Connected"; nothing else.
    void ConnectToHand(Hand* hand) final;
    /// ShootDiraction with the zero direction: a pop of 4.5 x mass per bone; `down` is unused.
    void Drop(bool down) final;

    /// Does nothing; a bone's ConnectAssign forwards here.
    void ConnectAssign();

    class RagdollController* RagdollController() const {
        return _ragdollController.get();
    }
    bool IsConnected() const { return _IsConnected; }
    bool IsAlive() const { return _isAlive; }
    bool IsActivatedHit() const { return _IsActivatedHit; }
    bool IsHitable() const { return _hitable; }
    bool IsThrowd() const { return _isThrowd; }

    void Start() override;
    void Update() override;

    // Tuning, set per enemy in the scene.
    float _speed = 3;                // units/s towards the player ("Move speed")
    float _distanceToAttack = 5.5f;  // units from the target point where the approach ends
    float _velocity = 3;             // units/s downwards while walking, keeps it on the ground
    float _scaleDivider = 0.6f;      // caught: scale goes to start scale / this
    float _divideSpeed = 2;          // scale units/s of every scale change (game time)
    float _timeToDestroyHit = 1;     // game s after death that the body still strikes enemies
    float _animationKillDelay = 1;   // game s from the attack's start to the player's death
    float _dieAfterThrowDelay = 1;   // real s from a throw to death
    float _hitForce = 2.5f;          // impulse on a bone that is hit
    bool _attractWhenAttacking = false;
    bool _hitable = false;        // simple hits reach it; hard hits always do
    bool _killOnConnect = false;  // the hand's blow on an attacking enemy kills it
    Ref<class RagdollController> _ragdollController;
    Ref<Animator> _animator;      // replaced by each stand-up (OnAnimatorEnable)
    Ref<Collider> _bodyCollider;  // the standing body's collider, not a bone's

    // Fixed.
    float _standUpDelay = 1;  // game s a surviving enemy lies before standing up
    int _health = 5;          // only decreases; dead at 0 or less
    float _hitDelay = 0.2f;   // game s between two pushes from bone hits

    // Found or recorded at run time.
    Ref<Face> _face;
    Ref<CharacterController> _characterController;
    Ref<JointCorrector> _jointCorrector;
    Vector3 _startScale{1, 1, 1};
    Ref<Player> _player;
    bool _IsActivatedHit = true;
    bool _isAlive = true;  // never returns to true
    bool _IsConnected = false;
    bool _IsAttacking = false;
    bool _isThrowd = false;
    bool _IsHited = false;  // set only by the attracting variant
    Vector3 pastPosition{0, 0, 0};
    float _timeNextHit = 0;  // game time

protected:
    /// Handler of every bone's HitBone; `damage` already carries the bone's multiplier.
    void GetHit(RagdolledBone* bone, Vector3 fromVecotor, int damage, HitAction hitAction);
    /// Handler of every bone's ThrowEvent; does nothing.
    void OnThrow(Vector3 diraction);
    /// Handler of the ragdoll controller's AnimatorEnableEvent.
    void OnAnimatorEnable(Animator* animator);
    /// EnemyConnectedEvent, then FIghtHandlers::EnemyConnect with this enemy.
    void EnemyConnect();

    Routine CorMoveToPlayer();
    Routine CorKillPlayer(float killDelay);
    Routine CorKill(Vector3 hitPoint, RagdolledBone* bone);
    Routine CorStandUp(float delay);
    Routine CorDeactivateHit();
    Routine CorGrow(Vector3 targetScale);
    Routine CorKillAfterThrow();

private:
    float _killDelay = 0.2f;  // game s from a tap on an attacking enemy to the hand's blow
    float _handHitForce = 4;

    friend void RegisterEnemyTypes();
};

/// Registers Enemy with the data loader.
void RegisterEnemyTypes();

}  // namespace game
