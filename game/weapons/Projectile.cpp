#include "game/weapons/Projectile.h"

#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/TransformControll.h"

namespace game {

namespace {
constexpr float kShrinkBeforeEnd = 1.5f;  // game s before the end of the flight
constexpr float kShrinkSpeed = 5.0f;      // units of scale per game second
constexpr float kReturnPause = 1.5f;      // game s standing still before going back to the pool
constexpr float kKnifeSpin = 800.0f;      // degrees per game second, about the blade's left axis
constexpr float kKnifeGoneDelay = 0.2f;   // game s
constexpr int kDefaultLayer = 0;
}  // namespace

// --- Projectile ----------------------------------------------------------------------------

void Projectile::Init(Vector3 diraction, Vector3 startPoint, bool) {
    _shootDiraction = diraction;
    transform()->position(startPoint);
    Begin();
}

Routine Projectile::CorMoveDiraction(Vector3 diraction, float moveSpeed, float lifeTime, bool lookAtDiraction) {
    const float finishTime = Time::time() + lifeTime;
    StartCoroutine(CorMoveScale(finishTime - kShrinkBeforeEnd, kShrinkSpeed));
    diraction = Normalize(diraction);
    // Pellets fly by the dozen: the look is worked out once, and written only when something
    // else turned the element (writing a node marks it and all below it as moved).
    const Quaternion look = LookRotation(diraction, kUp);
    const Quaternion looking = glm::normalize(look);  // what a root node holds once turned
    while (true) {
        if (Time::time() > finishTime) {
            ReturnToPool();
            co_return;
        }
        if (lookAtDiraction && (transform()->parent() || transform()->rotation() != looking))
            transform()->rotation(look);
        transform()->position(transform()->position() + transform()->forward() * (moveSpeed * Time::deltaTime()));
        co_await EndOfFrame{};
    }
}

Routine Projectile::CorMoveScale(float time, float scaleDelta) {
    // One wait instead of a look every frame: pellets fly by the dozen.
    if (Time::time() < time) co_await WaitForSeconds{time - Time::time()};
    while (Time::time() < time) co_await EndOfFrame{};
    if (TransformControll* tweens = TransformControll::Instance.get())
        tweens->SetScale(transform(), kZero, scaleDelta);
}

Routine Projectile::CorReturnToPool() {
    co_await WaitForSeconds{kReturnPause};
    if (ElementsPool* pool = _pool.get()) {
        pool->AddElement(this);
        transform()->SetParent(pool->transform());
    }
    gameObject()->SetActive(false);
}

// --- Bullet --------------------------------------------------------------------------------

void Bullet::Awake() {
    _startScale = transform()->localScale();
    gameObject()->SetActive(false);
}

void Bullet::Start() { _rigidBody = GetComponent<Rigidbody>(); }

void Bullet::Set(Pool* pool) {
    _pool = dynamic_cast<ElementsPool*>(pool);
    if (pool) transform()->SetParent(pool->transform());
}

void Bullet::Begin() {
    StopAllCoroutines();
    gameObject()->SetActive(true);
    transform()->localScale(_startScale);
    _spent = false;
    StartCoroutine(CorMoveDiraction(_shootDiraction, _moveSpeed, _lifeTime, true));
    transform()->SetParent(nullptr);
}

void Bullet::Reset() {
    transform()->localScale(_startScale);
    StopAllCoroutines();
}

void Bullet::ReturnToPool() { StartCoroutine(CorReturnToPool()); }

void Bullet::OnAssigned() { Destroy(gameObject()); }

void Bullet::OnTriggerEnter(Collider* other) { OnTriggerStay(other); }

void Bullet::OnTriggerStay(Collider* other) {
    if (other) Touch(other->gameObject());
}

void Bullet::OnCollisionEnter(const Collision& collision) { OnCollisionStay(collision); }

void Bullet::OnCollisionStay(const Collision& collision) {
    if (collision.gameObject) Touch(collision.gameObject);
}

void Bullet::Touch(GameObject* other) {
    if (_spent) return;
    if (IHit* hit = other->GetComponent<IHit>()) {
        hit->Hit(transform()->position(), false, 1, _hitAction);
        _spent = true;
        Destroy(gameObject());
        return;
    }
    if (other->layer() == kDefaultLayer) {
        _spent = true;
        Destroy(gameObject());
    }
}

// --- KnifeProjectile -----------------------------------------------------------------------

void KnifeProjectile::Awake() {
    _boxCollider = GetComponent<BoxCollider>();
    _rigidBody = GetComponent<Rigidbody>();
    if (_rigidBody) _rigidBody->isKinematic(true);
    _startScale = transform()->localScale();
    gameObject()->SetActive(false);
}

void KnifeProjectile::Init(Vector3 diraction, Vector3 startPoint, bool isDiraction) {
    Projectile::Init(diraction, startPoint, isDiraction);
    StartCoroutine(CorRotate());
}

Routine KnifeProjectile::CorRotate() {
    while (true) {
        if (_knifeMesh) _knifeMesh->Rotate(Vector3(-kKnifeSpin * Time::deltaTime(), 0, 0));
        co_await EndOfFrame{};
    }
}

void KnifeProjectile::Touch(GameObject* other) {
    if (_isHited) return;  // its collider goes at the end of the frame; a later step may still see it
    StopAllCoroutines();
    if (IHit* hit = other->GetComponent<IHit>()) {
        hit->Hit(transform()->position(), false, 1, _hitAction);
        Stick(other->transform());
        return;
    }
    if (other->layer() == kDefaultLayer) Stick(other->transform());
}

void KnifeProjectile::Stick(Transform* holder) {
    transform()->SetParent(holder, true);
    if (_knifeMesh) _knifeMesh->rotation(Euler(_hitRotation));
    // Switched off at once as well: until the end of the frame the collider would otherwise be
    // taken into the body of what it hangs on.
    if (_boxCollider) {
        _boxCollider->enabled(false);
        Destroy(_boxCollider.get());
    }
    if (_rigidBody) Destroy(_rigidBody.get());
    _isHited = true;
}

void KnifeProjectile::OnAssigned() { StartCoroutine(CorDestroy(kKnifeGoneDelay)); }

Routine KnifeProjectile::CorDestroy(float delay) {
    co_await WaitForSeconds{delay};
    Destroy(gameObject());
}

void RegisterProjectileTypes() {
    Types::Add<Projectile>("Projectile")
        .Field("_pool", &Projectile::_pool)
        .Field("_shootDiraction", &Projectile::_shootDiraction, Range::Between(-1, 1))
        .Field("_moveSpeed", &Projectile::_moveSpeed, Range::Between(0, 10000))
        .Field("_startScale", &Projectile::_startScale, Range::Above(0, 1e5))
        .Field("_rigidBody", &Projectile::_rigidBody)
        .Field("_hitAction", &Projectile::_hitAction)
        .Field("_lifeTime", &Projectile::_lifeTime, Range::Between(0, 3600));
    Types::Add<Bullet>("Bullet").Base<Projectile>();
    Types::Add<KnifeProjectile>("KnifeProjectile")
        .Base<Bullet>()
        .Field("_knifeMesh", &KnifeProjectile::_knifeMesh)
        .Field("_hitRotation", &KnifeProjectile::_hitRotation, Range::Between(-360, 360))
        .Field("_isHited", &KnifeProjectile::_isHited)
        .Field("_boxCollider", &KnifeProjectile::_boxCollider);
}

}  // namespace game
