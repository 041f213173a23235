#pragma once
// Internal helpers shared by the data-layer sources (registry, codecs, loader, asset store).
// Not for game code.
#include <string>
#include <typeindex>

namespace engine::detail {

/// The registered name of a C++ type, else its demangled C++ name (for messages).
std::string TypeDisplayName(std::type_index t);
/// The demangled C++ name.
std::string Demangle(const char* mangled);

}  // namespace engine::detail
