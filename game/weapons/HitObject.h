#pragma once
// The loose props of a fight: the player hooks them, pulls them into the hand and throws them at
// enemies; bullets, knives and falling bodies break them.
//   Lying      calm, free: reacts only to a ragdolled enemy bone falling into it; a blow breaks it
//   Caught     calm, on the hook or in the hand (kinematic, layer 8): contacts and blows do nothing
//   Thrown     no longer calm: strikes the first hittable object it touches and breaks on it
//   Broken     its broken version is shown in its place and the prop is gone
// A prop that cannot break strikes once: its first blow marks it hit, and contacts end there.
// HitExplosion explodes instead of breaking: 0.1 game s after the blow, Explose::Create kills
// every enemy within its radius and pushes the loose bodies there away.
#include "engine/core/GameObject.h"
#include "game/grapple/IHit.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

using namespace engine;

class HitObject : public Component, public IHit, public IInHandObject {
public:
    /// A blow; only the prop's own state decides, the arguments are not read.
    virtual void Hit(Vector3 fromPosition, bool isEnemy, int damage, HitAction hitAction) override;

    // --- IHit ------------------------------------------------------------------------------
    /// The same as ShootDiraction(diraction, ...).
    void Throw(Vector3 diraction) override;
    /// `_hitTransform` when set, else the prop's own node.
    Transform* GetConnectTransform() override;
    Transform* GetTransform() override;
    Ref<Component> GetObject() override;
    void ConnectAssign() override;
    /// Always ShootGrapple: a tap on a prop fires the grapple at it.
    ShootAction Click(Vector3 clickPoint) override;
    IInHandObject* GetInHandObject() override;

    // --- IInHandObject -----------------------------------------------------------------------
    /// The throw: back to the start scale, dynamic and solid, pushed by (d.x, d.y + _throwYBias,
    /// d.z) x 200 as a continuous force, detached; no longer calm. `force` and `throYBias` are
    /// not read.
    void ShootDiraction(Vector3 diraction, float force, float throYBias) override;
    /// A prop is thrown, never shot: a call is a programming error (logged), nothing changes.
    void ShootPoint(Vector3 point) override;
    /// Always Throw.
    WeaponShootAction GetShootAction(Vector3 diraction) override;
    /// HandConnectAnimation.
    InHandAction GetConnectAction() override;
    /// WaitConnect.
    HookConnectAction GetHookConnectAction() override;
    /// False when not connectable; else the prop rides the hook: grown to _startScale /
    /// _scaleDivider at 6 per game second, kinematic without gravity, on layer 8.
    bool TryConnectToHook(Hook* hook) override;
    void ConnectToHand(Hand* hand) override;
    /// ShootDiraction with the zero vector, whatever `down` is: only the upward bias pushes it.
    void Drop(bool down) override;

    bool IsConnectable() const { return _isConnectable; }
    // The prop's state, for whoever needs to know which kind of prop it is dealing with.
    bool IsConnected() const { return _isConnected; }
    bool IsDroped() const { return _isDroped; }
    bool IsCalm() const { return _isCalm; }
    bool IsDestroyed() const { return _isDestroyed; }
    bool Hited() const { return _hited; }

    void Start() override;
    // Every step of a contact counts, its first one too: a thrown prop may pass a bone in one step.
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

protected:
    /// Shows the broken version where the prop is, freed from the prop's node.
    void ShowDestructed();
    /// One contact with `target` (the IHit on the other collider's object, or null).
    void OnContact(IHit* target);

    Ref<GameObject> _destructed;   // the broken version, hidden until the prop breaks
    Ref<Transform> _hitTransform;  // what the grapple aims at; the prop's own node when unset
    float _scaleDivider = 0.6f;    // caught or held: scale is the start scale / this
    float _throwYBias = 0.1f;      // added to the throw direction's y before the force
    bool _isConnectable = true;
    int damage = 1;  // strength of the blows the prop's contacts deal
    bool _isDestructable = true;
    bool _hited = false;  // a prop that cannot break took a blow; contacts end there
    Ref<Collider> _collider;
    Ref<Rigidbody> _rigidbody;
    Vector3 _startScale{1, 1, 1};
    bool _isConnected = false;
    bool _isDroped = false;
    bool _isCalm = true;  // not thrown yet
    bool _isDestroyed = false;

    friend void RegisterHitObjectTypes();
};

class HitExplosion : public HitObject {
public:
    /// Breaks as a prop does (whatever `_isDestructable` says), then explodes 0.1 game s later.
    void Hit(Vector3 fromPosition, bool isEnemy, int damage, HitAction hitAction) override;

protected:
    Routine CorExplose();

    float _exploseDistance = 2;  // radius, world units
    float _exploseForce = 2;

    friend void RegisterHitObjectTypes();
};

class Explose {
public:
    /// Every collider overlapping the sphere, in the query's order: layer 6 is skipped; an
    /// enemy's collider (with `cillEnemys`) kills that enemy, thrown away from `center` with
    /// `force`; a non-kinematic body is pushed by normalized(its node - center) x force x 500 as a
    /// continuous force. Anything else is left alone.
    static void Create(Vector3 center, float radios, float force, bool cillEnemys);
};

/// Registers HitObject and HitExplosion with the data loader.
void RegisterHitObjectTypes();

}  // namespace game
