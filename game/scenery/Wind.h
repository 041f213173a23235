#pragma once
// The level's air. Wind: particles that stream past the player while it flies, on at shoot and
// attract points, off at walk and fight points, gone once the level is won or lost; it follows
// the player's movement but not its turning. ConfettiEffectss: confetti hidden until the win.
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {
class ParticleSystem;
}

namespace game {

using namespace engine;

class Waypoint;

class Wind : public Component {
public:
    /// Each system loops as `value`, and plays when on; off only ends the looping, so the
    /// particles under way run out.
    void SetParticlesState(bool value);
    /// On at shoot and attract points, off at walk and fight points; an attract-enemy point
    /// changes nothing.
    void OnStartWay(Waypoint* waypoint);
    /// On a defeat and on a win alike: the wind's object is deactivated.
    void OnDefeat();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    std::vector<Ref<ParticleSystem>> _windParticles;  // set in the scene
    Ref<Transform> _startTransform;                   // the anchor it follows, made at start
};

class ConfettiEffectss : public Component {
public:
    /// Each system's object shown or hidden as `value`; shown ones play.
    void SetParticlesState(bool value);
    void OnWin();

    void Start() override;
    void OnDestroy() override;

    std::vector<Ref<ParticleSystem>> _particles;  // set in the scene
};

}  // namespace game
