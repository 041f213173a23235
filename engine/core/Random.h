#pragma once
// The shared random generator: xorshift128, the same sequence on every platform and compiler.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

/// One xorshift128 sequence, seeded as s0 = seed, s[i+1] = 1812433253 * s[i] + 1 (never all zero,
/// so xorshift never sticks). `Random` draws from a shared one; a generator of its own keeps
/// draws that must not move the shared sequence (a bot's slips) apart from it.
class RandomStream {
public:
    explicit constexpr RandomStream(uint32_t seed) : s_{seed, 0, 0, 0} {
        for (int i = 1; i < 4; ++i) s_[i] = 1812433253u * s_[i - 1] + 1u;
    }
    /// The raw next 32 bits.
    uint32_t NextUInt() {
        uint32_t t = s_[0] ^ (s_[0] << 11);
        s_[0] = s_[1];
        s_[1] = s_[2];
        s_[2] = s_[3];
        s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
        return s_[3];
    }

private:
    uint32_t s_[4];
};

class Random {
public:
    /// The sequence that follows depends on the seed alone.
    static void InitState(int seed);
    /// [min, max); min when max <= min.
    static int Range(int min, int max);
    /// [min, max], both included.
    static float Range(float min, float max);
    /// [0, 1], both included.
    static float value();
    /// A point with length <= 1.
    static Vector3 insideUnitSphere();
    /// A unit-length direction.
    static Vector3 onUnitSphere();
    /// The raw next 32 bits.
    static uint32_t NextUInt();
};

}  // namespace engine
