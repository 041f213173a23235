#pragma once
// The scene's pooled particle effects: the registry of the two effect pools, and the effect that
// plays once handed out and returns to its pool by itself.
#include "engine/core/GameObject.h"
#include "game/frame/Pool.h"
#include "game/grapple/IHit.h"

namespace engine {
class ParticleSystem;
}

namespace game {

/// The scene's registry of the effect pools.
class EffectsManager : public Component {
public:
    static inline Ref<EffectsManager> Instance;

    /// An effect from `_shootsEffectPool` for Shoot, from `_bounceEffectPool` for any other value.
    /// The caller places it; it plays at once and returns by itself. Null when that pool is unset.
    GameObject* GetEffect(EffectType effectType);

    void Awake() override;
    void OnDestroy() override;

    Ref<Pool> _bounceEffectPool;
    Ref<Pool> _shootsEffectPool;
};

/// A pooled particle effect that goes back to its pool `_returnToPoolTime` game seconds after each
/// hand-out.
class BounceEffect : public Component, public IPoolElement {
public:
    /// At the world origin, unparented and active, its particles restarted and its return timed.
    void Reset() override;
    /// Deactivated (which stops its timer) and handed back to its pool.
    void ReturnToPool() override;
    void Set(Pool* pool) override;
    /// Does nothing: the effect starts in Reset.
    void Begin() override;

    void Awake() override;

    float _returnToPoolTime = 0;  // game seconds
    Ref<ParticleSystem> _particleSystem;
    Ref<Pool> _pool;
    bool _inPool = false;  // nothing reads it

private:
    Routine CorReturnToPool();
};

/// Registers the effect registry and the pooled effect with the data loader.
void RegisterEffectTypes();

}  // namespace game
