#pragma once
// The scene's light: one directional sun (Light), ambient fill, fog and sky (RenderSettings).
#include "engine/core/GameObject.h"

namespace engine {

void RegisterRenderTypes();

/// A directional light shining along its node's +z.
class Light : public Component {
public:
    const Color& color() const { return color_; }
    void color(const Color& c) { color_ = c; }
    float intensity() const { return intensity_; }
    void intensity(float i) { intensity_ = i; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterRenderTypes();
    Color color_{1.0f, 0.96f, 0.88f, 1};
    float intensity_ = 1;
};

/// Per scene: put one on any object. Without one the defaults below hold.
class RenderSettings : public Component {
public:
    Color ambientLight{0.45f, 0.5f, 0.6f, 1};
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogStartDistance = 40;   // world units from the camera
    float fogEndDistance = 250;
    /// The sky fades from the camera's background colour at the top of the screen to this at the
    /// bottom; fully transparent (the default) keeps the sky one colour.
    Color skyHorizonColor = Color::Clear();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
