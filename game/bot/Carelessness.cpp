#include "game/bot/Carelessness.h"

#include <cmath>

namespace game {

Carelessness::Carelessness(uint32_t seed) {
    // Seeded as the shared generator is seeded (s0 = seed, s[i+1] = 1812433253 x s[i] + 1), but
    // offset so that a careless seed and a level seed of the same number do not run in step.
    s_[0] = seed ^ 0x9E3779B9u;
    for (int i = 1; i < 4; ++i) s_[i] = 1812433253u * s_[i - 1] + 1;
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // xorshift never leaves the all-zero state
}

uint32_t Carelessness::NextUInt() {
    uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

float Carelessness::Unit() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }

Carelessness::Slip Carelessness::Next() {
    const float late = Unit(), miss = Unit(), angle = Unit(), distance = Unit();
    Slip slip;
    slip.late = kLateMin + (kLateMax - kLateMin) * late;
    slip.miss = miss < kMissChance;
    if (slip.miss) {
        const float r = kMissMin + (kMissMax - kMissMin) * distance;
        const float a = angle * 6.2831853f;
        slip.offset = Vector2{r * std::cos(a), r * std::sin(a)};
    }
    return slip;
}

}  // namespace game
