#pragma once

namespace game {

/// Registers the level frame's component types with the data loader.
void RegisterFrameTypes();

}  // namespace game
