#pragma once
// The cubic Bezier curve of the flight and walking paths.
#include "engine/core/Math.h"

namespace game {

using namespace engine;

class Bezier {
public:
    /// (1-t)^3 p0 + 3(1-t)^2 t p1 + 3(1-t) t^2 p2 + t^3 p3, with t clamped to [0, 1].
    static Vector3 GetPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
    /// The curve's first derivative at t (clamped to [0, 1]): a direction, not a point.
    static Vector3 GetFirstDerivative(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
};

}  // namespace game
