#pragma once

namespace game {

/// Registers the route's component types and enumerations with the data loader.
void RegisterRouteTypes();

}  // namespace game
