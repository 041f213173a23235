/*
 * Carries a prop through being caught, thrown and broken, using a few flags that the methods hand
 * to one another. Trigger and collision callbacks all end in OnContact, which exchanges Hit calls
 * between the prop and what it touched. TryConnectToHook sets _isConnected, which silences
 * contacts; ShootDiraction clears it and ends the calm, so that the next contact strikes. Start
 * has to run before a catch or a throw, as both use the body and the scale it records.
 */
#include "game/weapons/HitObject.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Enemy.h"
#include "game/frame/Sound.h"
#include "game/frame/TransformControll.h"
#include "game/grapple/Hook.h"
#include "game/ragdoll/RagdolledBone.h"

namespace game {

namespace {
constexpr int kBoneLayer = 6;          // living ragdoll bones: explosions pass them by
constexpr int kCaughtLayer = 8;        // caught props, and thrown ones after
constexpr float kScaleSpeed = 6.0f;    // scale units per game second, on the hook and after a throw
constexpr float kThrowForce = 200.0f;  // times the hand's throw vector, continuous force
constexpr float kFuse = 0.1f;          // game s from an exploding prop's blow to its explosion
constexpr float kExploseForce = 500.0f;

// Without a TransformControll the scale stays as it is, but the caller carries on: the prop is
// still caught or thrown.
void Tween(Transform* node, Vector3 scale) {
    if (!TransformControll::Instance) {
        Log::Error("HitObject '" + node->gameObject()->name() + "': no TransformControll in the scene to scale it");
        return;
    }
    TransformControll::Instance->SetScale(node, scale, kScaleSpeed);
}
}  // namespace

// --- start-up ------------------------------------------------------------------------------

void HitObject::Start() {
    // These three lookups replace whatever the data loader put in the same fields. The scale
    // recorded here is the one a throw returns to.
    _rigidbody = GetComponent<Rigidbody>();
    _collider = GetComponent<Collider>();
    _startScale = transform()->localScale();
    if (_destructed) _destructed->SetActive(false);
}

// --- blows ---------------------------------------------------------------------------------

void HitObject::Hit(Vector3, bool, int, HitAction) {
    if (!_isDestructable) {
        // Set by any blow, even one taken while lying or held, and not reset in this class. From
        // then on OnContact returns at once, so the prop deals no more damage.
        _hited = true;
        return;
    }
    // A prop without a broken version ignores blows. So does a calm one on the hook or in the
    // hand, which keeps it whole until it is thrown.
    if (_isDestroyed || !_destructed || (_isCalm && _isConnected)) return;
    _isDestroyed = true;
    ShowDestructed();
    PlaySound(Sound::PropBreak);
    Destroy(gameObject());
}

// Callers must have checked _destructed. Detaching it with its world position kept lets it outlive
// the prop, which is destroyed afterwards.
void HitObject::ShowDestructed() {
    _destructed->SetActive(true);
    _destructed->transform()->SetParent(nullptr, true);
}

// Unlike the base version this never looks at _isDestructable and leaves _hited alone. The object
// is not destroyed here because the coroutine that explodes it runs on it; _isDestroyed keeps a
// second blow from lighting another fuse.
void HitExplosion::Hit(Vector3, bool, int, HitAction) {
    if (_isDestroyed || !_destructed || (_isCalm && _isConnected)) return;
    _isDestroyed = true;
    ShowDestructed();
    StartCoroutine(CorExplose());
}

Routine HitExplosion::CorExplose() {
    // Game time, so slowed play stretches the fuse: at half speed it takes 0.2 real seconds.
    co_await WaitForSeconds{kFuse};
    // The position is read after the fuse, so the blast is centred where the prop has got to by
    // then.
    Explose::Create(transform()->position(), _exploseDistance, _exploseForce, true);
    Destroy(gameObject());
}

void Explose::Create(Vector3 center, float radios, float force, bool cillEnemys) {
    PlaySound(Sound::Explosion);
    for (Collider* collider : Physics::OverlapSphere(center, radios)) {
        GameObject* object = collider->gameObject();
        if (object->layer() == kBoneLayer) continue;
        if (cillEnemys) {
            if (auto* enemy = object->GetComponent<Enemy>()) {
                enemy->Hit(center, force, true, nullptr);
                // An enemy killed here is not pushed as a loose body as well. With cillEnemys
                // false it gets no special treatment and falls through to the body test.
                continue;
            }
        }
        auto* body = object->GetComponent<Rigidbody>();
        if (!body || body->isKinematic()) continue;
        // Distance inside the radius does not weaken the push: with a force of 2 it is 1000 at the
        // edge as well as near the centre.
        body->AddForce(Normalize(object->transform()->position() - center) * force * kExploseForce, ForceMode::Force);
    }
}

// --- contacts ------------------------------------------------------------------------------

void HitObject::OnTriggerEnter(Collider* other) { OnTriggerStay(other); }

void HitObject::OnTriggerStay(Collider* other) {
    if (!other) return;
    OnContact(other->gameObject()->GetComponent<IHit>());
}

void HitObject::OnCollisionEnter(const Collision& collision) { OnCollisionStay(collision); }

void HitObject::OnCollisionStay(const Collision& collision) {
    if (!collision.gameObject) return;
    OnContact(collision.gameObject->GetComponent<IHit>());
}

void HitObject::OnContact(IHit* target) {
    // A held prop neither deals nor takes blows through contacts, and objects without an IHit,
    // such as plain scenery, do not break a thrown one.
    if (_hited || !target || _isConnected) return;
    // A blow may end the prop; what follows reads only what was taken before it.
    const Vector3 here = transform()->position();
    Transform* targetNode = target->GetTransform();
    const Vector3 there = targetNode ? targetNode->position() : here;
    auto* bone = dynamic_cast<RagdolledBone*>(target);
    if (_isCalm) {
        // Lying, only a body falling into the prop counts.
        if (!bone || !bone->Ragdolled()) return;
        target->Hit(here, false, damage, HitAction::Simple);
        Hit(there, false, damage, HitAction::Simple);
        return;
    }
    // For a target that is not a bone, this call already settles the prop's state, and the last
    // call below then changes nothing. For a bone only the last call applies, after the bone has
    // been struck.
    if (!bone) Hit(there, false, damage, HitAction::Simple);  // another prop: this one breaks first
    target->Hit(here, false, damage, HitAction::Simple);
    Hit(there, false, damage, HitAction::Simple);
}

// --- IHit ----------------------------------------------------------------------------------

void HitObject::Throw(Vector3 diraction) { ShootDiraction(diraction, 1, 0); }

Transform* HitObject::GetConnectTransform() { return _hitTransform ? _hitTransform.get() : transform(); }

Transform* HitObject::GetTransform() { return transform(); }

Ref<Component> HitObject::GetObject() { return Ref<Component>(this); }

void HitObject::ConnectAssign() {}

ShootAction HitObject::Click(Vector3) { return ShootAction::ShootGrapple; }

IInHandObject* HitObject::GetInHandObject() { return this; }

// --- IInHandObject -------------------------------------------------------------------------

bool HitObject::TryConnectToHook(Hook* hook) {
    if (!_isConnectable) return false;
    if (!hook) return false;
    StopAllCoroutines();
    // With the default divider of 0.6, a start scale of 1 grows to about 1.67.
    Tween(transform(), _startScale / _scaleDivider);
    transform()->SetParent(hook->transform(), true);
    _isConnected = true;
    if (_rigidbody) {
        _rigidbody->useGravity(false);
        // Kinematic, so that the prop follows the hook's node instead of being moved by forces.
        _rigidbody->isKinematic(true);
    }
    gameObject()->layer(kCaughtLayer);
    return true;
}

HookConnectAction HitObject::GetHookConnectAction() { return HookConnectAction::WaitConnect; }

InHandAction HitObject::GetConnectAction() { return InHandAction::HandConnectAnimation; }

void HitObject::ConnectToHand(Hand*) {}

WeaponShootAction HitObject::GetShootAction(Vector3) { return WeaponShootAction::Throw; }

void HitObject::ShootDiraction(Vector3 diraction, float, float) {
    Tween(transform(), _startScale);
    if (_rigidbody) {
        // Must come before AddForce, because a kinematic body does not respond to forces.
        _rigidbody->isKinematic(false);
        _rigidbody->useGravity(true);
    }
    if (_collider) _collider->isTrigger(false);
    // A direction of (0, 0, 1) with the default bias of 0.1 gives a force of (0, 20, 200).
    if (_rigidbody)
        _rigidbody->AddForce(Vector3{diraction.x, diraction.y + _throwYBias, diraction.z} * kThrowForce,
                             ForceMode::Force);
    transform()->SetParent(nullptr, true);
    _isConnected = false;
    _isDroped = true;
    // From here OnContact strikes any hittable target, no longer just ragdolled bones.
    _isCalm = false;
}

void HitObject::ShootPoint(Vector3) {
    Log::Error("HitObject '" + gameObject()->name() + "': ShootPoint called, but a prop is thrown, never shot");
}

// With the default bias the force is (0, 20, 0). The prop counts as thrown afterwards, so it
// strikes and can break on what it lands on if that is hittable.
void HitObject::Drop(bool) { ShootDiraction(kZero, 1, 0); }

void RegisterHitObjectTypes() {
    // The lower limit on _scaleDivider matters because TryConnectToHook divides by it. The fields
    // are protected, which is why this function is a friend of both classes.
    Types::Add<HitObject>("HitObject")
        .Field("_destructed", &HitObject::_destructed)
        .Field("_hitTransform", &HitObject::_hitTransform)
        .Field("_scaleDivider", &HitObject::_scaleDivider, Range::Above(0, 1000))
        .Field("_throwYBias", &HitObject::_throwYBias, Range::Between(-100, 100))
        .Field("_isConnectable", &HitObject::_isConnectable)
        .Field("damage", &HitObject::damage, Range::Between(0, 1000))
        .Field("_isDestructable", &HitObject::_isDestructable)
        .Field("_hited", &HitObject::_hited)
        .Field("_collider", &HitObject::_collider)
        .Field("_rigidbody", &HitObject::_rigidbody)
        .Field("_startScale", &HitObject::_startScale, Range::Above(0, 1e5))
        .Field("_isConnected", &HitObject::_isConnected)
        .Field("_isDroped", &HitObject::_isDroped)
        .Field("_isCalm", &HitObject::_isCalm)
        .Field("_isDestroyed", &HitObject::_isDestroyed);
    // Only the blast's own radius and force are listed; the rest comes through Base.
    Types::Add<HitExplosion>("HitExplosion")
        .Base<HitObject>()
        .Field("_exploseDistance", &HitExplosion::_exploseDistance, Range::Between(0, 1000))
        .Field("_exploseForce", &HitExplosion::_exploseForce, Range::Between(0, 1e4));
}

}  // namespace game
