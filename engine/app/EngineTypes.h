#pragma once

namespace engine {

/// Registers every engine module's types and asset loaders with the data loader; safe to call twice.
void RegisterEngineTypes();

}  // namespace engine
