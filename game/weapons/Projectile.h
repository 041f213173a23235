#pragma once
// What the weapons fire: pooled elements that fly straight on by themselves and strike the first
// hittable object they touch.
//   Projectile      the flight: launched along a direction, shrinks away 1.5 game s before its
//                   flight time is over, then stands still 1.5 game s and goes back to its pool
//   Bullet          gun and shotgun pellets: strikes and is gone (never back in its pool)
//   KnifeProjectile thrown knives and axes: spins its blade in flight and sticks in what it hits
// Every wait and speed here is game time, so slow motion stretches them all.
#include "engine/core/GameObject.h"
#include "game/frame/Pool.h"
#include "game/grapple/IHit.h"

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace game {

using namespace engine;

class Projectile : public Component, public IPoolElement {
public:
    /// Starts the flight from the current position (stops what the element was doing first).
    void Begin() override = 0;
    /// Back to the start scale; every routine stopped.
    void Reset() override = 0;
    /// Back into the pool 1.5 game s from now; the element stands still meanwhile.
    void ReturnToPool() override = 0;
    /// Remembers the pool that made the element and hangs it under the pool's node.
    void Set(Pool* pool) override = 0;
    /// Launch along `diraction` (any length) from `startPoint`; `isDiraction` changes nothing.
    virtual void Init(Vector3 diraction, Vector3 startPoint, bool isDiraction);
    /// Gone for good: a bullet at once, a knife 0.2 game s later. Nothing in the game calls it.
    virtual void OnAssigned() = 0;

    Ref<ElementsPool> _pool;       // set by Set
    Vector3 _shootDiraction{0, 0, 1};
    float _moveSpeed = 25;         // units per game second
    Vector3 _startScale{1, 1, 1};  // local scale at creation, restored at each launch
    Ref<Rigidbody> _rigidBody;
    HitAction _hitAction = HitAction::Hard;
    float _lifeTime = 3;  // game s of flight before it gives up

protected:
    /// Flies along `diraction` at `moveSpeed` until `lifeTime` is over, then ReturnToPool.
    Routine CorMoveDiraction(Vector3 diraction, float moveSpeed, float lifeTime, bool lookAtDiraction);
    /// Once the game clock reaches `time`: tweens the scale to nothing at `scaleDelta` per game s.
    Routine CorMoveScale(float time, float scaleDelta);
    Routine CorReturnToPool();
};

class Bullet : public Projectile {
public:
    void Begin() override;
    void Reset() override;
    void ReturnToPool() override;
    void Set(Pool* pool) override;
    void OnAssigned() override;

    void Awake() override;
    void Start() override;
    // Every step of a contact counts, its first one too: a fast projectile may touch a thin bone
    // in one step only (or only along its swept path), which reports an enter and no stay.
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

protected:
    /// The other object of a contact: a hittable one is struck, and a hittable one or the
    /// default layer ends the bullet.
    virtual void Touch(GameObject* other);

private:
    // One bullet is one blow: a bullet touching several bones (or still there in the next step of
    // the same frame, before its destruction takes effect) strikes only the first.
    bool _spent = false;
};

class KnifeProjectile : public Bullet {
public:
    void Init(Vector3 diraction, Vector3 startPoint, bool isDiraction) override;
    void OnAssigned() override;

    void Awake() override;

    Ref<Transform> _knifeMesh;      // the blade that spins; set in the template
    Vector3 _hitRotation{0, 0, 0};  // world Euler angles (degrees) of the blade once it sticks
    bool _isHited = false;
    Ref<BoxCollider> _boxCollider;

protected:
    /// Any contact stops the flight; a hittable object or the default layer takes the knife.
    void Touch(GameObject* other) override;

private:
    Routine CorRotate();
    Routine CorDestroy(float delay);
    /// Hangs the knife on `holder` with the blade at `_hitRotation`, and takes away its physics.
    void Stick(Transform* holder);
};

/// Registers the projectiles with the data loader.
void RegisterProjectileTypes();

}  // namespace game
