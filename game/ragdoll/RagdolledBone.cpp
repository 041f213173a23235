#include "game/ragdoll/RagdolledBone.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/Sound.h"
#include "game/ragdoll/RagdollController.h"

namespace game {

namespace {

constexpr int kBoneLayer = 6;              // living ragdoll bones
constexpr int kDefaultLayer = 0;           // ground and inert scenery
constexpr float kLandSoundSpeed = 2.5f;    // world units per second: slower touches are silent
constexpr float kLoudLandSpeed = 10.0f;    // and from this speed on a landing is at full level
constexpr int kStrikeDamage = 50;          // what a ragdolled body deals to what it touches
constexpr float kDrawToMarkerTime = 1.0f;  // game seconds the leading bone is drawn to its marker

}  // namespace

// --- IHit ----------------------------------------------------------------------------------

void RagdolledBone::Hit(Vector3 fromPosition, bool /*isEnemy*/, int damage, HitAction hitAction) {
    HitBone.Raise(this, fromPosition, damage * _hitDamage, hitAction);
}

void RagdolledBone::Throw(Vector3 diraction) { ThrowEvent.Raise(diraction); }

Transform* RagdolledBone::GetConnectTransform() { return _boneForConnect ? _boneForConnect->transform() : transform(); }

Transform* RagdolledBone::GetTransform() {
    if (!_enemy) return nullptr;
    Component* enemy = EnemyObject();
    return enemy ? enemy->transform() : nullptr;
}

Ref<Component> RagdolledBone::GetObject() { return _enemy ? Ref<Component>(EnemyObject()) : Ref<Component>(); }

void RagdolledBone::ConnectAssign() {
    if (_enemy) EnemyConnectAssign();
}

ShootAction RagdolledBone::Click(Vector3 clickPoint) {
    // The answer is taken first: the enemy's reaction to the same tap may change its state.
    ShootAction answer = _enemy ? EnemyClickAction() : ShootAction::None;
    ClickEvent.Raise(clickPoint, this);
    return answer;
}

IInHandObject* RagdolledBone::GetInHandObject() { return _enemy ? EnemyInHand() : nullptr; }

// --- the figure's side ---------------------------------------------------------------------

void RagdolledBone::SetTransform(RagdollController* ragdollController, Vector3 /*position*/, Quaternion rotation) {
    _ragdollController = ragdollController;
    _boneRotation = rotation;
    ragdollController->OnActivateRagdoll.Subscribe(this, &RagdolledBone::OnActivateRagdoll);
    ragdollController->OnDeactivateRagdoll.Subscribe(this, &RagdolledBone::OnDeactivateRagdoll);
    ragdollController->OnAnimate.Subscribe(this, &RagdolledBone::OnAnimate);
}

void RagdolledBone::MoveToBonePosition(float time) { StartCoroutine(CorMoveToBonePosition(time)); }

bool RagdolledBone::TryConnect(Transform* connector) {
    if (FigureRagdolled() || (_enemy && EnemyIsConnected())) return false;
    ConnectEvent.Raise(connector);
    return true;
}

// Taken on wake as well as at start: the controller may switch the ragdoll before a bone started.
void RagdolledBone::Awake() {
    _rigidbody = GetComponent<Rigidbody>();
    _collider = GetComponent<Collider>();
}

void RagdolledBone::Start() {
    _rigidbody = GetComponent<Rigidbody>();
    gameObject()->layer(kBoneLayer);
    _collider = GetComponent<Collider>();
}

void RagdolledBone::Update() {
    if (!_moveAnimate) return;
    // Once per rendered frame, by the physics step length: rotations ease back, the joints carry
    // the positions.
    transform()->localRotation(Slerp(transform()->localRotation(), _boneRotation, Time::fixedDeltaTime()));
}

void RagdolledBone::OnDestroy() {
    if (!_ragdollController) return;
    _ragdollController->OnActivateRagdoll.Unsubscribe(this, &RagdolledBone::OnActivateRagdoll);
    _ragdollController->OnDeactivateRagdoll.Unsubscribe(this, &RagdolledBone::OnDeactivateRagdoll);
    _ragdollController->OnAnimate.Unsubscribe(this, &RagdolledBone::OnAnimate);
}

// --- mode switches -------------------------------------------------------------------------

void RagdolledBone::OnActivateRagdoll() {
    const bool fresh = !_ragdolled;
    _ragdolled = true;
    StopAllCoroutines();
    _moveAnimate = false;
    if (_collider) _collider->isTrigger(false);
    if (!_rigidbody) return;
    _rigidbody->isKinematic(false);
    _rigidbody->useGravity(true);
    if (fresh) {
        // A figure that falls starts from rest, pushes come after. The leading bone is already
        // free after a stand-up, and the joints to its animated neighbours have been dragging it
        // along since: without this it would carry that into the fall.
        _rigidbody->velocity(kZero);
        _rigidbody->angularVelocity(kZero);
    }
}

void RagdolledBone::OnDeactivateRagdoll() {
    _ragdolled = false;
    gameObject()->layer(kBoneLayer);
    if (_collider) _collider->isTrigger(true);
    if (_rigidbody) {
        _rigidbody->isKinematic(true);
        _rigidbody->useGravity(false);
    }
}

void RagdolledBone::OnAnimate(float time) { StartCoroutine(CorMoveAnimate(time)); }

Routine RagdolledBone::CorMoveAnimate(float time) {
    _moveAnimate = true;
    co_await WaitForSeconds{time};
    if (_rigidbody) _rigidbody->isKinematic(true);
    _moveAnimate = false;
}

Routine RagdolledBone::CorMoveToBonePosition(float delay) {
    if (_collider) _collider->isTrigger(true);
    if (_rigidbody) _rigidbody->isKinematic(true);
    const float endTime = Time::time() + kDrawToMarkerTime;
    Vector3 position = transform()->position();
    Quaternion rotation = transform()->rotation();
    while (Time::time() <= endTime) {
        // Whatever moved the bone since the last step is cancelled: only the marker draws it.
        if (UpTransform) {
            const float step = 2.0f * Time::fixedDeltaTime();
            position = MoveTowards(position, UpTransform->position(), step);
            rotation = Slerp(rotation, UpTransform->rotation(), step);
        }
        transform()->SetPositionAndRotation(position, rotation);
        co_await NextFixedStep{};
    }
    co_await WaitForSeconds{delay};
    if (_collider) _collider->isTrigger(false);
    if (_rigidbody) _rigidbody->isKinematic(false);
}

// --- contacts ------------------------------------------------------------------------------

bool RagdolledBone::CheckMyBone(IHit* hit) {
    auto* bone = dynamic_cast<RagdolledBone*>(hit);
    return bone && bone->FigureRagdolled();
}

bool RagdolledBone::FigureRagdolled() const { return _ragdollController && _ragdollController->Ragdolled(); }

void RagdolledBone::OnTriggerStay(Collider* other) {
    if (!_enemy || EnemyIsConnected() || !FigureRagdolled()) return;
    if (!other) return;
    IHit* hit = other->gameObject()->GetComponent<IHit>();
    // Two ragdolled bodies do not strike each other, nor do the bones of one ragdoll.
    if (!hit || CheckMyBone(hit)) return;

    const Vector3 here = transform()->position();
    auto* standingBone = dynamic_cast<RagdolledBone*>(hit);
    if (!standingBone) {  // a prop
        if (EnemyIsAlive() && EnemyIsHitable()) HitBone.Raise(this, here, _hitDamage * kStrikeDamage, HitAction::Hard);
        hit->Hit(here, false, kStrikeDamage, HitAction::Simple);
        return;
    }
    if (!EnemyIsActivatedHit()) return;  // dead for too long to strike anyone
    if (EnemyIsAlive() && EnemyIsHitable())
        HitBone.Raise(this, standingBone->transform()->position(), _hitDamage * kStrikeDamage, HitAction::Simple);
    standingBone->Hit(here, true, kStrikeDamage, HitAction::Simple);
}

void RagdolledBone::OnCollisionEnter(const Collision& collision) {
    // A limp body meeting the ground or a roof: heard as a thud as loud as the fall was fast.
    if (!collision.gameObject || collision.gameObject->layer() != kDefaultLayer || !FigureRagdolled()) return;
    const float speed = Magnitude(collision.relativeVelocity);
    if (speed < kLandSoundSpeed) return;
    PlaySound(Sound::BodyLand, std::min(1.0f, speed / kLoudLandSpeed));
}

void RagdolledBone::OnCollisionStay(const Collision& collision) {
    if (!_enemy || !collision.gameObject) return;
    // Lying on the ground hurts only a thrown enemy.
    if ((collision.gameObject->layer() == kDefaultLayer && !EnemyIsThrowd()) || EnemyIsConnected()) return;
    IHit* hit = collision.gameObject->GetComponent<IHit>();
    if (hit && CheckMyBone(hit)) return;
    if (EnemyIsAlive() && EnemyIsHitable())
        HitBone.Raise(this, transform()->position(), _hitDamage * kStrikeDamage, HitAction::Hard);
}

}  // namespace game
