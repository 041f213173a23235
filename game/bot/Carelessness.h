#pragma once
// The slips of a careless player, for the autoplay's careless mode (--careless SEED): every tap
// comes late by a reaction drawn for it, and one tap in five lands off its target. The draws come
// from a generator of their own, seeded once, so a run is repeatable and the game's shared random
// generator sees none of them.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {
using engine::Vector2;

class Carelessness {
public:
    /// What goes wrong with one tap.
    struct Slip {
        float late = 0;        // real seconds added to the pause before the tap
        bool miss = false;     // the tap lands off target, by `offset`
        Vector2 offset{0, 0};  // pixels
    };

    static constexpr float kLateMin = 0.1f;  // real seconds
    static constexpr float kLateMax = 0.5f;
    static constexpr float kMissChance = 0.2f;
    // Far enough from the aimed point to leave a figure or a prop on a phone's screen.
    static constexpr float kMissMin = 70;  // pixels
    static constexpr float kMissMax = 150;

    explicit Carelessness(uint32_t seed);
    /// The slip of the next tap; every call draws the same number of values, so the n-th slip of
    /// a seed never depends on what was done with the others.
    Slip Next();

private:
    /// [0, 1)
    float Unit();

    engine::RandomStream random_;
};

}  // namespace game
