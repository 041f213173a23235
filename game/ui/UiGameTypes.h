#pragma once
namespace game {
/// Registers the level interface and the tutorials with the data loader.
void RegisterUiGameTypes();
}  // namespace game
