#pragma once
// A debug aid for the flight curves: puts its object on the cubic Bezier curve through four
// nodes at a parameter set by hand, turned along the curve. Nothing in the game uses it.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class BezierTest : public Component {
public:
    void Update() override;

    Ref<Transform> _p0;  // set in the scene: the curve's start, two control nodes and its end
    Ref<Transform> _p1;
    Ref<Transform> _p2;
    Ref<Transform> _p3;
    float _t = 0;  // along the curve, 0 to 1
};

}  // namespace game
