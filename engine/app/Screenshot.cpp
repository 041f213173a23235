/*
 * Checks that the buffer covers the picture, then stb_image_write encodes it to disk.
 */
#include "engine/app/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool WritePngFile(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // A 540 by 960 picture needs 2073600 bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * height * 4) {
        error = "no picture to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
