/*
 * Bakes a font file into one texture of glyphs and tells how text lies on it. Get bakes a style on
 * its first request and shares the result; text then passes through NextCodepoint and Find, as in
 * Measure. Glyph metrics stay in baked pixels, so callers scale them to the wanted size.
 */
#include "engine/render/Font.h"

#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kFirst = 32, kLast = 255, kAtlas = 1024;

const char* FileOf(FontStyle style) {
    return style == FontStyle::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace

Font* Font::Get(FontStyle style) {
    static std::unique_ptr<Font> fonts[2];
    static bool tried[2] = {false, false};
    int i = style == FontStyle::Bold ? 1 : 0;
    if (!tried[i]) {
        // Set before baking, so a style that fails logs once and stays null instead of reading the
        // file again on each call.
        tried[i] = true;
        auto f = std::make_unique<Font>();
        std::string error;
        if (f->Bake(FileOf(style), error)) fonts[i] = std::move(f);
        else Log::Error("font: " + error + " (install fonts-dejavu-core); text is not drawn");
    }
    return fonts[i].get();
}

bool Font::Bake(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    // info keeps a pointer into ttf, so ttf has to outlive the metric calls below.
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "cannot read " + file;
        return false;
    }
    std::vector<unsigned char> coverage(size_t(kAtlas) * kAtlas);
    std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
    stbtt_pack_context pc;
    // Two pixels of padding keep filtered sampling from picking up a neighbouring glyph.
    stbtt_PackBegin(&pc, coverage.data(), kAtlas, kAtlas, 0, 2, nullptr);
    stbtt_PackSetOversampling(&pc, 1, 1);
    bool ok = stbtt_PackFontRange(&pc, ttf.data(), 0, bakedSize_, kFirst, int(packed.size()), packed.data());
    stbtt_PackEnd(&pc);
    if (!ok) {
        error = "the glyphs of " + file + " do not fit the atlas";
        return false;
    }
    float scale = stbtt_ScaleForPixelHeight(&info, bakedSize_);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = asc * scale;
    descent_ = -desc * scale;

    // White with coverage as alpha; rows stay top first like any decoded picture.
    std::vector<uint8_t> rgba(coverage.size() * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    atlas_.SetPixels(kAtlas, kAtlas, std::move(rgba));
    glyphs_.resize(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph& g = glyphs_[i];
        g.x0 = p.xoff;
        g.x1 = p.xoff2;
        // stb measures y down from the baseline: yoff -40 and yoff2 2 become y1 40 and y0 -2.
        g.y0 = -p.yoff2;  // y up
        g.y1 = -p.yoff;
        // v counts from the bottom but atlas rows from the top: rows 0 to 256 give v 0.75 to 1.
        g.uvMin = {p.x0 / float(kAtlas), 1.0f - p.y1 / float(kAtlas)};
        g.uvMax = {p.x1 / float(kAtlas), 1.0f - p.y0 / float(kAtlas)};
        g.advance = p.xadvance;
    }
    return true;
}

const Font::Glyph& Font::Find(uint32_t cp) const {
    // Control codes become '?' too; the range check keeps the index within glyphs_.
    if (cp < uint32_t(kFirst) || cp > uint32_t(kLast) || (cp > 126 && cp < 160)) cp = '?';
    return glyphs_[cp - kFirst];
}

// Needs i < s.size(); moves i past at least one byte, so loops over text end.
uint32_t Font::NextCodepoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    auto cont = [&](uint32_t& cp) {
        // A byte that does not continue the sequence stays unread, to start the next character.
        if (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
            return true;
        }
        return false;
    };
    uint32_t cp = b;
    // C3 A9 gives 3 << 6 | 0x29 = 0xE9. A two-byte lead without its continuation returns as
    // itself; broken longer sequences give '?'.
    if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        if (!cont(cp)) return b;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        if (!cont(cp) || !cont(cp)) return '?';
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        if (!cont(cp) || !cont(cp) || !cont(cp)) return '?';
    }
    return cp;
}

// A line break would count as the width of '?', so split the text first.
float Font::Measure(std::string_view line, float size) const {
    float w = 0;
    for (size_t i = 0; i < line.size();) w += Find(NextCodepoint(line, i)).advance;
    return w * size / bakedSize_;
}

}  // namespace engine
