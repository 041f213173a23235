/*
 * Turns interface elements into quads in screen pixels. Both Draw methods multiply their colours'
 * alpha by the fade passed in, and draw nothing without a RectTransform on the same object. An
 * image is one quad over its rectangle's corners. A text is laid out in local units, glyph by
 * glyph, and each glyph's corners go through the object's matrix, so text follows rotation and
 * scale.
 */
#include "engine/ui/Graphic.h"

#include <string_view>

#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Image::Draw(Draw2D& out, float alpha) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    Vector2 c[4];
    rt->GetScreenCorners(c);
    Color tint = color_;
    tint.a *= alpha;
    if (const Sprite* s = sprite_.get()) out.Quad(c, tint, Draw2D::Kind::Picture, s);
    else out.Quad(c, tint);
}

// Uses the RectTransform unchecked; Draw tests for it before calling.
void Text::DrawRun(Draw2D& out, const Font& font, const Matrix4x4& m, Vector2 offset, const Color& c) const {
    const RectTransform* rt = rectTransform();
    const Vector2 size = rt->size();
    const Vector2 lo = -rt->pivot * size;
    const float scale = float(fontSize) / font.bakedSize();
    const float lineHeight = float(fontSize) * 1.15f * lineSpacing;
    // The enum runs row by row, three to a row: MiddleRight is 5, giving column 2 and row 1.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;

    int lines = 1;
    for (char ch : text_) lines += ch == '\n';
    const float block = lineHeight * float(lines);
    // The first baseline: the block sits at the top, middle or bottom of the rectangle.
    float top = row == 0 ? lo.y + size.y : row == 1 ? lo.y + (size.y + block) * 0.5f : lo.y + block;
    // Extra line spacing is split above and below the line. At fontSize 100 and lineSpacing 2 the
    // line height is 230, so the baseline drops a further 57.5.
    float baseline = top - font.ascent() * scale - (lineHeight - float(fontSize) * 1.15f) * 0.5f;

    std::string_view all(text_);
    size_t start = 0;
    // The <= lets an empty last line through: "a\n" has size 2 and its second line starts at 2.
    // The start then becomes 3 and the loop ends.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        float width = font.Measure(line, float(fontSize));
        float x = col == 0 ? lo.x : col == 1 ? lo.x + (size.x - width) * 0.5f : lo.x + size.x - width;
        x += offset.x;
        float y = baseline + offset.y;
        for (size_t i = 0; i < line.size();) {
            const Font::Glyph& g = font.Find(Font::NextCodepoint(line, i));
            // A glyph without width adds no quad but still advances x.
            if (g.x1 > g.x0) {
                Vector3 q[4] = {{x + g.x0 * scale, y + g.y0 * scale, 0},
                                {x + g.x1 * scale, y + g.y0 * scale, 0},
                                {x + g.x1 * scale, y + g.y1 * scale, 0},
                                {x + g.x0 * scale, y + g.y1 * scale, 0}};
                Vector2 corners[4];
                for (int k = 0; k < 4; ++k) corners[k] = Vector2(MultiplyPoint(m, q[k]));
                out.Quad(corners, c, Draw2D::Kind::Picture, &font.atlas(), g.uvMin, g.uvMax);
            }
            x += g.advance * scale;
        }
        baseline -= lineHeight;
        start = end + 1;
    }
}

void Text::Draw(Draw2D& out, float alpha) const {
    const Font* font = Font::Get(fontStyle);
    if (!font || text_.empty() || !rectTransform()) return;
    Matrix4x4 m = transform()->localToWorldMatrix();
    auto faded = [alpha](Color c) {
        c.a *= alpha;
        return c;
    };
    // Shadow first, then outline, then the face, so that each covers the one before.
    if (shadow) DrawRun(out, *font, m, shadowOffset, faded(shadowColor));
    if (outline) {
        const float w = outlineWidth;
        const Vector2 around[8] = {{-w, 0}, {w, 0}, {0, -w}, {0, w}, {-w, -w}, {w, -w}, {w, w}, {-w, w}};
        for (const Vector2& o : around) DrawRun(out, *font, m, o, faded(outlineColor));
    }
    DrawRun(out, *font, m, {0, 0}, faded(color_));
}

}  // namespace engine
