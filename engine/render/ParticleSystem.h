#pragma once
// CPU particles: emitted from a point, a sphere or a cone along the node's +z, simulated in game
// time (they stand still at time scale 0), drawn as soft camera-facing discs.
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

void RegisterRenderTypes();

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
};

enum class ParticleShape { Point, Sphere, Cone };

class ParticleSystem : public Component {
public:
    /// Seconds of one cycle; a looping system starts the next cycle when one ends.
    float duration = 2;
    bool looping = true;
    bool playOnAwake = true;
    /// Ranges are (min, max), picked uniformly per particle.
    Vector2 startLifetime{1, 1};   // seconds of game time
    Vector2 startSpeed{2, 2};      // world units per second
    Vector2 startSize{0.2f, 0.2f}; // world units across
    Color startColorMin = Color::White();
    Color startColorMax = Color::White();
    /// Multiplies the world's gravity (9.81 down).
    float gravityModifier = 0;
    int maxParticles = 500;
    /// Particles per second while playing, and bursts at moments of each cycle.
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 0.1f;
    float shapeAngle = 25;  // degrees, cone half-angle
    /// Size at the end of life relative to the start; alpha fades to this at the end.
    float endSizeFactor = 1;
    float endAlpha = 0;

    void Play();
    /// Stops emitting; live particles live out their lives.
    void Stop();
    /// Removes every live particle.
    void Clear();
    bool isPlaying() const { return playing_; }
    /// Emits n particles now, playing or not.
    void Emit(int n);
    int particleCount() const { return static_cast<int>(particles_.size()); }

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    /// Advances the simulation by `dt` game seconds (the frame does this in Update).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend void RegisterRenderTypes();
    float Range(Vector2 r);
    float Next01();
    void EmitOne();

    std::vector<Particle> particles_;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    uint32_t rng_[4] = {0x9e3779b9u, 0x243f6a88u, 0xb7e15162u, 0x12345678u};  // own stream: never the game's
};

}  // namespace engine
