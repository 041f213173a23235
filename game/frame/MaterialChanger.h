#pragma once
// Colour functions shared by the looks of enemies and props.
#include "engine/core/Math.h"

namespace game {

using namespace engine;

/// Colour functions.
class MaterialChanger {
public:
    /// Each of r, g, b and a moved towards the target's by at most `speed`.
    static Color MoveTowards(Color origin, Color target, float speed);
    /// An opaque grey of value 0.299 r + 0.587 g + 0.114 b x `multiplier` (only the blue term is
    /// weighted; the game passes 1).
    static Color ToGrayScale(Color color, float multiplier);
};

}  // namespace game
