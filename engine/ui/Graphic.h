#pragma once
// What the interface draws: pictures (Image) and text (Text). Both take presses when they are
// raycast targets; the press goes to the pointer handler found on the element or its parents.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Font.h"
#include "engine/render/FrameList.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterUiTypes();
class RectTransform;

class Graphic : public Component {
public:
    const Color& color() const { return color_; }
    void color(const Color& c) { color_ = c; }
    /// True when presses hit this element (and stop here).
    bool raycastTarget() const { return raycastTarget_; }
    void raycastTarget(bool on) { raycastTarget_ = on; }

    /// Adds this element's quads, screen pixels; `alpha` is the panels' fade above it.
    virtual void Draw(Draw2D& out, float alpha) const = 0;
    RectTransform* rectTransform() const;

protected:
    friend void RegisterUiTypes();
    Color color_ = Color::White();
    bool raycastTarget_ = true;
};

class Image : public Graphic {
public:
    /// The picture; none draws the plain colour.
    Sprite* sprite() const { return sprite_.get(); }
    void sprite(Sprite* s) { sprite_ = s; }
    void Draw(Draw2D& out, float alpha) const override;

private:
    friend void RegisterUiTypes();
    Ref<Sprite> sprite_;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// Lines split at '\n', no wrapping; sizes in canvas units.
class Text : public Graphic {
public:
    Text() { raycastTarget_ = false; }  // labels do not swallow presses unless asked to
    const std::string& text() const { return text_; }
    void text(std::string t) { text_ = std::move(t); }
    int fontSize = 64;
    FontStyle fontStyle = FontStyle::Bold;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float lineSpacing = 1;
    bool outline = false;
    Color outlineColor{0.1f, 0.1f, 0.15f, 1};
    float outlineWidth = 3;
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.5f};
    Vector2 shadowOffset{4, -4};

    void Draw(Draw2D& out, float alpha) const override;

private:
    friend void RegisterUiTypes();
    void DrawRun(Draw2D& out, const Font& font, const Matrix4x4& m, Vector2 offset, const Color& c) const;
    std::string text_;
};

}  // namespace engine
