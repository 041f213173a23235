#pragma once
// The shared random generator: xorshift128, the same sequence on every platform and compiler.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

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
