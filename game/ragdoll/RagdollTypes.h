#pragma once

namespace game {

/// Registers the ragdoll's components and their fields with the data loader.
void RegisterRagdollTypes();

}  // namespace game
