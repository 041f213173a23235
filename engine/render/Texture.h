#pragma once
// Pictures loaded from PNG files: textures for materials, sprites for the interface.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

class Texture : public Object {
public:
    /// Decodes a PNG into RGBA; null and `error` when it cannot.
    static bool Decode(const std::string& file, Texture& into, std::string& error);
    /// A texture of one colour (tests, defaults).
    static Texture* Solid(int width, int height, Color c);

    int width() const { return width_; }
    int height() const { return height_; }
    /// True when some pixel is not fully opaque (drawn blended).
    bool hasAlpha() const { return hasAlpha_; }
    /// RGBA rows from the top; 4 bytes per pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);

    ~Texture() override;
    mutable GpuHandle gpu;

private:
    int width_ = 0, height_ = 0;
    bool hasAlpha_ = false;
    std::vector<uint8_t> pixels_;
};

/// An interface picture (assets/sprites/*.png).
class Sprite : public Texture {};

}  // namespace engine
