/*
 * Emits, ages and moves particles kept in world space, which the render system reads when it
 * builds a frame. Each step first advances the living and drops the dead, then, while playing,
 * pays out due bursts and the steady rate, so new particles do not move until the next step. Both
 * kinds of emission go through Emit, which stops at maxParticles. Playing governs only this
 * automatic emission; particles already out live on after a stop.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

float ParticleSystem::Next01() {
    // xorshift128: a stream of its own, so particles never shift the game's random sequence.
    uint32_t t = rng_[3];
    uint32_t s = rng_[0];
    rng_[3] = rng_[2];
    rng_[2] = rng_[1];
    rng_[1] = s;
    t ^= t << 11;
    t ^= t >> 8;
    rng_[0] = t ^ s ^ (s >> 19);
    // The top 24 bits fit a float exactly, so the result can be 0 but never 1.
    return float(rng_[0] >> 8) / float(1u << 24);
}

float ParticleSystem::Range(Vector2 r) { return r.x + (r.y - r.x) * Next01(); }

void ParticleSystem::Awake() {
    uint32_t seed = static_cast<uint32_t>(instanceId() * 2654435761u);
    rng_[0] ^= seed;
    rng_[2] ^= seed >> 7;
    particles_.reserve(size_t(std::max(0, maxParticles)));
    // Simulate walks the bursts with one forward index and stops at the first not yet due, which
    // works only in time order.
    std::sort(bursts.begin(), bursts.end(), [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (!playing_) {
        cycleTime_ = 0;
        nextBurst_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
}

void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int n) {
    // Never more than there is room for: a burst of 2^31 ends at once.
    int room = std::max(0, maxParticles - int(particles_.size()));
    for (int i = 0, count = std::min(n, room); i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (int(particles_.size()) >= maxParticles) return;
    Transform* tr = transform();
    Vector3 dir{0, 0, 1}, offset{0, 0, 0};
    switch (shape) {
    case ParticleShape::Point:
        dir = Normalize(Vector3(Next01() * 2 - 1, Next01() * 2 - 1, Next01() * 2 - 1));
        if (dir == Vector3(0)) dir = kUp;
        break;
    case ParticleShape::Sphere:
        dir = Normalize(Vector3(Next01() * 2 - 1, Next01() * 2 - 1, Next01() * 2 - 1));
        if (dir == Vector3(0)) dir = kUp;
        offset = dir * shapeRadius * Next01();
        break;
    case ParticleShape::Cone: {
        float a = Next01() * 2 * kPi;
        // The root spreads particles evenly over the disc's area. The same r sets the tilt, so the
        // centre fires straight ahead and the rim at shapeAngle: at 25 degrees and r 0.5 the tilt
        // is about 13.
        float r = std::sqrt(Next01());
        float spread = std::tan(shapeAngle * Deg2Rad) * r;
        offset = Vector3(std::cos(a), std::sin(a), 0) * (shapeRadius * r);
        dir = Normalize(Vector3(std::cos(a) * spread, std::sin(a) * spread, 1));
        break;
    }
    }
    Quaternion q = tr->rotation();
    Particle p;
    p.position = tr->position() + q * offset;
    p.velocity = q * dir * Range(startSpeed);
    p.color = Lerp(startColorMin, startColorMax, Next01());
    p.size = Range(startSize);
    p.age = 0;
    // The floor matters because drawing divides age by lifetime.
    p.lifetime = std::max(1e-3f, Range(startLifetime));
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    const Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];  // in place: a particle moves down only past a dead one
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        if (keep != i) particles_[keep] = p;
        ++keep;
    }
    particles_.resize(keep);
    if (!playing_) return;

    float end = cycleTime_ + dt;
    for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= std::min(end, duration); ++nextBurst_)
        Emit(bursts[nextBurst_].count);
    // Whole particles of the debt are paid in one go, as many as there is room for; a huge
    // rate in a float would never pay off one by one.
    emitDebt_ += rateOverTime * dt;
    if (emitDebt_ >= 1) {
        // The whole part is written off even when room is short, so a full system builds up no
        // backlog. At rate 10 and steps of 0.016 the debt grows by 0.16, and the seventh step
        // emits one and keeps 0.12.
        float whole = std::floor(emitDebt_);
        float room = float(std::max(0, maxParticles - int(particles_.size())));
        Emit(int(std::min(whole, room)));
        emitDebt_ -= whole;
    }
    cycleTime_ = end;
    if (cycleTime_ >= duration) {
        if (looping) {
            // Time past the end carries over: with duration 2, an end of 2.2 becomes 0.2, and the
            // new cycle's bursts up to 0.2 fire in this same step.
            cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
            nextBurst_ = 0;
            for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_; ++nextBurst_)
                Emit(bursts[nextBurst_].count);
        } else {
            playing_ = false;
        }
    }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void ParticleSystem::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace engine
