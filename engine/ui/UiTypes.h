#pragma once

namespace engine {

/// Registers this module's component and asset types with the data loader; safe to call twice.
void RegisterUiTypes();

}  // namespace engine
