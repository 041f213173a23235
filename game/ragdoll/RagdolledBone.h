#pragma once
// One bone of a ragdoll figure. As the figure's hittable surface it passes taps, hooks and blows
// on to its enemy through its events; as a physical part it follows the controller's modes:
//   animated    kinematic trigger, moved by the animator
//   ragdolled   free solid body under gravity
//   easing back rotation eases to the rest pose; the leading bone is drawn to the stand-up marker
// A bone without an enemy (the player's body) ignores contacts and its events reach nobody.
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/grapple/IHit.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace game {

class Enemy;
class RagdollController;
class RagdolledBone;

/// A blow that reached a bone; `damage` already includes the bone's multiplier.
using HitHandler = void(RagdolledBone* bone, Vector3 fromVector, int damage, HitAction hitAction);

class RagdolledBone : public Component, public IHit {
public:
    using ConnectHandler = void(Transform* connector);
    using ThrowHandler = void(Vector3 diraction);
    using ClickHandler = void(Vector3 hitPoint, RagdolledBone* bone);

    // The enemy subscribes to all four at its start.
    Event<RagdolledBone*, Vector3, int, HitAction> HitBone;
    Event<Transform*> ConnectEvent;
    Event<Vector3> ThrowEvent;
    Event<Vector3, RagdolledBone*> ClickEvent;

    // --- IHit ------------------------------------------------------------------------------
    /// Raises HitBone with this bone and damage x _hitDamage; `isEnemy` is not used.
    void Hit(Vector3 fromPosition, bool isEnemy, int damage, HitAction hitAction) override;
    /// Raises ThrowEvent.
    void Throw(Vector3 diraction) override;
    /// `_boneForConnect`'s node when set, else this bone's.
    Transform* GetConnectTransform() override;
    /// The enemy's root node; null without an enemy or once it is gone.
    Transform* GetTransform() override;
    /// The enemy.
    Ref<Component> GetObject() override;
    /// Forwards to the enemy, which does nothing.
    void ConnectAssign() override;
    /// The enemy's click action, asked before ClickEvent is raised (None without an enemy).
    ShootAction Click(Vector3 clickPoint) override;
    /// The enemy, as the holdable object.
    IInHandObject* GetInHandObject() override;

    // --- the figure's side -------------------------------------------------------------------
    /// Made the enemy's bone; called by the enemy one frame after it starts.
    void SetEnemy(class Enemy* enemy);
    /// Stores the controller and the rest rotation (the rest position plays no part) and listens
    /// to the controller's mode switches; called once per bone by the controller at its start.
    void SetTransform(RagdollController* ragdollController, Vector3 position, Quaternion rotation);
    /// Draws the leading bone to UpTransform for 1 s of game time, then frees it `time` later.
    void MoveToBonePosition(float time);
    /// False while the figure is ragdolled or its enemy is caught; else raises ConnectEvent.
    bool TryConnect(Transform* connector);

    class Enemy* Enemy() const {
        return _enemy.get();
    }
    int HitDamage() const { return _hitDamage; }
    bool Ragdolled() const { return _ragdolled; }
    RagdolledBone* BoneForConnect() const { return _boneForConnect.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerStay(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnDestroy() override;

    /// The stand-up marker; set by the controller on the leading bone only.
    Ref<Transform> UpTransform;
    Ref<RagdolledBone> _boneForConnect;
    int _hitDamage = 1;  // multiplier of every damage this bone passes on
    Ref<Collider> _collider;
    bool _ragdolled = false;
    bool _moveAnimate = false;
    Ref<class Enemy> _enemy;
    Ref<Rigidbody> _rigidbody;
    Ref<RagdollController> _ragdollController;
    Quaternion _boneRotation{1, 0, 0, 0};  // local rotation in the rest pose

private:
    void OnActivateRagdoll();
    void OnDeactivateRagdoll();
    void OnAnimate(float time);
    /// True for a bone (of any figure) whose controller has the ragdoll on.
    bool CheckMyBone(IHit* hit);
    bool FigureRagdolled() const;
    Routine CorMoveAnimate(float time);
    Routine CorMoveToBonePosition(float delay);

    // The enemy's side, in RagdolledBoneEnemy.cpp: the only part of the ragdoll that knows the
    // Enemy class. Asked only while the bone has an enemy.
    Component* EnemyObject() const;
    IInHandObject* EnemyInHand() const;
    ShootAction EnemyClickAction() const;
    void EnemyConnectAssign() const;
    bool EnemyIsAlive() const;
    bool EnemyIsHitable() const;
    bool EnemyIsConnected() const;
    bool EnemyIsThrowd() const;
    bool EnemyIsActivatedHit() const;
};

}  // namespace game
