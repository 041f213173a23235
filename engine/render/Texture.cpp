/*
 * Turns PNG files or a single colour into RGBA pixels kept in memory. Decode and Solid both end in
 * SetPixels, which replaces the picture, works out again whether it has alpha and drops the GPU
 * copy.
 */
#include "engine/render/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb_image.h>

#include "engine/render/Gpu.h"

namespace engine {

bool Texture::Decode(const std::string& file, Texture& into, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb deliver four channels whatever the file holds; `channels` only
    // receives the file's own count.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = file + ": not a readable PNG (" + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
        return false;
    }
    std::vector<uint8_t> rgba(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    into.SetPixels(w, h, std::move(rgba));
    return true;
}

Texture* Texture::Solid(int width, int height, Color c) {
    auto* t = new Texture();
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    auto byte = [](float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); };
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = byte(c.r);
        rgba[i + 1] = byte(c.g);
        rgba[i + 2] = byte(c.b);
        rgba[i + 3] = byte(c.a);
    }
    t->SetPixels(width, height, std::move(rgba));
    return t;
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    hasAlpha_ = false;
    // Alpha is the fourth byte of each pixel; the first one below 255 settles it.
    for (size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] < 255) {
            hasAlpha_ = true;
            break;
        }
    Gpu::ReleaseTexture(gpu);  // uploads again when next drawn
}

Texture::~Texture() { Gpu::ReleaseTexture(gpu); }

}  // namespace engine
