#pragma once
// PNG files of rendered frames.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes RGBA rows (top first) as a PNG; false and `error` when the file cannot be written.
bool WritePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace engine
