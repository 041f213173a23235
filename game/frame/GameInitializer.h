#pragma once
// Fills the game-wide libraries once per run, from the start scene.
#include "engine/core/GameObject.h"

namespace game {
using namespace engine;

/// Beside the level manager in the start scene: at its start loads the face and outfit libraries,
/// copies the scene's PlayerSettings into FlySettings and sets the time scale to the default.
class GameInitializer : public Component {
public:
    void Start() override;
};

/// Registers GameInitializer with the data loader.
void RegisterGameInitializerType();

}  // namespace game
