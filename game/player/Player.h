#pragma once
// The level's player. For now only the component by which the route finds the player's body;
// its placing, level start, win and death come with the player's movement.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class Player : public Component {};

}  // namespace game
