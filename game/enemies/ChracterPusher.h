#pragma once
// Lets a character controller shove the loose bodies it walks into.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class ChracterPusher : public Component {
public:
    /// A bumped body with a rigid body gets the horizontal velocity (move x, 0, move z) x
    /// `_pushForce`, with the direction of the move that bumped it.
    void OnControllerColliderHit(const ControllerColliderHit& hit) override;

    float _pushForce = 0;  // units/s per unit of move direction
};

}  // namespace game
