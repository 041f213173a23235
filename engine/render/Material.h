#pragma once
// Materials: a colour ("_Color"), an optional glow ("_EmissionColor") and an optional texture.
// Files are JSON:
//   assets/Materials/Red.json: {"_Color": [0.9, 0.2, 0.2, 1], "texture": "sprites/Face"}
// Renderers share material assets; Renderer::material() makes a renderer's own copy.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class Material : public Object {
public:
    Material() = default;
    /// A copy of `source` (its colours and texture), named "<name> (Instance)".
    static std::unique_ptr<Material> InstanceOf(const Material& source);
    /// Reads a material file; null and `error` (naming the file and the JSON path) when wrong.
    static Material* LoadFile(const std::string& file, std::string& error);

    /// The main colour, "_Color"; white by default.
    const Color& color() const { return color_; }
    void color(const Color& c) { color_ = c; }
    /// "_EmissionColor": light of its own, added to the lit colour before fog (a lit window at
    /// night); black by default, which glows not at all.
    const Color& emission() const { return emission_; }
    void emission(const Color& c) { emission_ = c; }
    Texture* mainTexture() const { return texture_.get(); }
    void mainTexture(Texture* t) { texture_ = t; }
    /// Named colours; "_Color" is the main colour, "_EmissionColor" the glow. An unknown name reads black.
    void SetColor(const std::string& property, const Color& c);
    Color GetColor(const std::string& property) const;
    bool HasProperty(const std::string& property) const;
    /// Drawn blended: a colour alpha below 1 or a texture with transparent pixels.
    bool transparent() const { return color_.a < 0.999f || (mainTexture() && mainTexture()->hasAlpha()); }

private:
    Color color_ = Color::White();
    Color emission_ = Color::Black();
    Ref<Texture> texture_;
    std::vector<std::pair<std::string, Color>> colors_;  // other named colours
};

}  // namespace engine
