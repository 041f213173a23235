#pragma once
// Registration of the player's types with the data loader.
namespace game {

/// Player, General, PlayerMovment, MoveController, PlayerAim, RotationController, CameraController
/// and HandAnimator, by their names.
void RegisterPlayerTypes();

}  // namespace game
