#pragma once
// The interface font: DejaVu Sans from the system's fonts, baked once into a glyph atlas
// (Latin-1). Text at any size is drawn by scaling the baked glyphs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

enum class FontStyle { Normal, Bold };

class Font {
public:
    /// The shared font of this style; null (and one error line) when the file is missing.
    static Font* Get(FontStyle style);

    struct Glyph {
        float x0, y0, x1, y1;  // the quad around the pen, baked pixels, y up
        Vector2 uvMin, uvMax;
        float advance;
    };
    /// The glyph of a code point; '?' for characters outside the atlas.
    const Glyph& Find(uint32_t codepoint) const;
    /// Pixel height the glyphs were baked at; scale quads by size / bakedSize().
    float bakedSize() const { return bakedSize_; }
    float ascent() const { return ascent_; }    // baked pixels above the baseline
    float descent() const { return descent_; }  // baked pixels below it (positive)
    /// Width of one line of UTF-8 text at `size` pixels.
    float Measure(std::string_view line, float size) const;
    const Texture& atlas() const { return atlas_; }

    /// Reads the next code point of UTF-8 text (invalid bytes read as themselves).
    static uint32_t NextCodepoint(std::string_view text, size_t& i);

private:
    bool Bake(const std::string& file, std::string& error);
    Texture atlas_;
    std::vector<Glyph> glyphs_;  // code points 32..255
    float bakedSize_ = 56, ascent_ = 0, descent_ = 0;
};

}  // namespace engine
