#include "engine/core/Random.h"

namespace engine {

namespace {

// Headless runs are repeatable: the generator starts from this seed until someone picks another.
constexpr uint32_t kDefaultSeed = 0;
RandomStream g_state{kDefaultSeed};

constexpr uint32_t kMantissa = 0x7FFFFFu;  // 23 bits: every step is exact in a float

}  // namespace

void Random::InitState(int seed) { g_state = RandomStream(static_cast<uint32_t>(seed)); }

uint32_t Random::NextUInt() { return g_state.NextUInt(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(NextUInt() % span));
}

float Random::value() { return static_cast<float>(NextUInt() & kMantissa) / static_cast<float>(kMantissa); }

float Random::Range(float min, float max) {
    float v = value();
    if (v >= 1.0f) return max;  // exact bounds, whatever the rounding of the sum below
    float r = min + (max - min) * v;
    float lo = std::min(min, max), hi = std::max(min, max);
    return std::clamp(r, lo, hi);
}

Vector3 Random::insideUnitSphere() {
    // Rejection from the cube keeps the points uniform; about two draws on average.
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::length2(p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float len2 = glm::length2(p);
        if (len2 > 1e-6f) return p / std::sqrt(len2);
    }
}

}  // namespace engine
