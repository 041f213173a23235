/*
 * Hands out pooled particle effects that find their own way back. GetEffect takes an element from
 * the pool chosen by effect type; BounceEffect::Reset plays the particles and starts a timer,
 * whose end calls ReturnToPool. Reset and ReturnToPool are a pair: one switches the object on, the
 * other off.
 */
#include "game/frame/EffectsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/ParticleSystem.h"

namespace game {

// --- EffectsManager ------------------------------------------------------------------------

void EffectsManager::Awake() { Instance = this; }

void EffectsManager::OnDestroy() {
    // The check keeps an old manager that is destroyed late from clearing the Instance a newer one
    // has already set.
    if (Instance == this) Instance = nullptr;
}

GameObject* EffectsManager::GetEffect(EffectType effectType) {
    Pool* pool = effectType == EffectType::Shoot ? _shootsEffectPool.get() : _bounceEffectPool.get();
    if (!pool) {
        Log::Error("EffectsManager on '" + gameObject()->name() + "' has no pool for that effect");
        return nullptr;
    }
    return pool->GetElement();
}

// --- BounceEffect --------------------------------------------------------------------------

void BounceEffect::Awake() {
    _particleSystem = GetComponent<ParticleSystem>();
    // Lets an effect that no pool handed out play and time out as well.
    Reset();
}

void BounceEffect::Reset() {
    transform()->SetParent(nullptr);
    transform()->SetPositionAndRotation(kZero, kIdentity);
    // ReturnToPool left the object inactive, and inactivity stops its timer, so it is switched on
    // before the routine starts.
    gameObject()->SetActive(true);
    if (_particleSystem) {
        // Stopped first, so that a reused effect starts over instead of playing on.
        _particleSystem->Stop();
        _particleSystem->Play();
    }
    StartCoroutine(CorReturnToPool());  // one still running goes on; the first to end returns it
    _inPool = false;
}

Routine BounceEffect::CorReturnToPool() {
    co_await WaitForSeconds{_returnToPoolTime};
    ReturnToPool();
}

void BounceEffect::ReturnToPool() {
    // Switched off before the hand-back, so the pool receives an object that is already inactive.
    gameObject()->SetActive(false);
    // An effect placed in the scene by hand has no pool: it just goes out.
    if (_pool) _pool->AddElement(gameObject());
    _inPool = true;
}

void BounceEffect::Set(Pool* pool) { _pool = pool; }

void BounceEffect::Begin() {}

void RegisterEffectTypes() {
    Types::Add<EffectsManager>("EffectsManager")
        .Field("_bounceEffectPool", &EffectsManager::_bounceEffectPool)
        .Field("_shootsEffectPool", &EffectsManager::_shootsEffectPool);
    Types::Add<BounceEffect>("BounceEffect")
        .Field("_returnToPoolTime", &BounceEffect::_returnToPoolTime, Range::Between(0, 3600))
        .Field("_particleSystem", &BounceEffect::_particleSystem)
        .Field("_pool", &BounceEffect::_pool)
        .Field("_inPool", &BounceEffect::_inPool);
}

}  // namespace game
