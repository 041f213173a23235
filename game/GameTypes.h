#pragma once
// Registers every game component and data type with the engine's type registry, so scenes and
// prefabs can name them. The program's main and the test fixture call it once before loading.

namespace game {

/// Idempotent: calling it again re-registers the same names.
void RegisterGameTypes();

}  // namespace game
