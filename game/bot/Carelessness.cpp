#include "game/bot/Carelessness.h"

#include <cmath>

namespace game {

// Offset from the seed so that a careless seed and a level seed of the same number do not run in step.
Carelessness::Carelessness(uint32_t seed) : random_(seed ^ 0x9E3779B9u) {}

float Carelessness::Unit() { return static_cast<float>(random_.NextUInt() >> 8) * (1.0f / 16777216.0f); }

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
