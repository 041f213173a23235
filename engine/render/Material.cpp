/*
 * Keeps a material's colours under property names and builds materials from JSON files. Two names
 * lead to fields of their own, and the others sit in a list searched from the front. LoadFile
 * passes colour keys through SetColor, so files and code reach the same storage, and one rejected
 * key fails the whole file.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/LoaderLimits.h"

namespace engine {

// The named colours are copied, so a later SetColor on the instance leaves the source as it was.
std::unique_ptr<Material> Material::InstanceOf(const Material& source) {
    auto m = std::make_unique<Material>();
    m->name(source.name() + " (Instance)");
    m->color_ = source.color_;
    m->emission_ = source.emission_;
    m->texture_ = source.texture_;
    m->colors_ = source.colors_;
    return m;
}

void Material::SetColor(const std::string& property, const Color& c) {
    if (property == "_Color") {
        color_ = c;
        return;
    }
    if (property == "_EmissionColor") {
        emission_ = c;
        return;
    }
    for (auto& [n, value] : colors_)
        if (n == property) {
            value = c;
            return;
        }
    // Reached only when the name was not found, so each name is in the list once.
    colors_.emplace_back(property, c);
}

Color Material::GetColor(const std::string& property) const {
    if (property == "_Color") return color_;
    if (property == "_EmissionColor") return emission_;
    for (auto& [n, value] : colors_)
        if (n == property) return value;
    return Color::Black();
}

// Tells whether a name is known, not whether it was set: "texture" gives true even with no
// texture.
bool Material::HasProperty(const std::string& property) const {
    if (property == "_Color" || property == "_EmissionColor" || property == "texture") return true;
    for (auto& [n, value] : colors_)
        if (n == property) return true;
    return false;
}

Material* Material::LoadFile(const std::string& file, std::string& error) {
    // Within the asset limits of size, depth and length, like every file read from outside.
    std::string text, path, why;
    Json doc;
    if (!ReadDataFile(file, DataFile::Asset, text, why) || !ParseDataJson(text, doc, path, why)) {
        error = file + ": " + (path.empty() ? "" : path + ": ") + why;
        return nullptr;
    }
    if (!doc.is_object()) {
        error = file + ": not a JSON object";
        return nullptr;
    }
    auto m = std::make_unique<Material>();
    LoadContext ctx;
    ctx.file = file;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        // Stays empty while the key is accepted; any text ends the load, and the half-built
        // material is freed with `m`.
        std::string what;
        if (key == "type") {
            if (!it->is_string() || it->get<std::string>() != "Material") what = "expected \"Material\"";
        } else if (key == "texture") {
            if (it->is_null()) continue;
            if (!it->is_string()) {
                what = "expected a texture path";
            } else {
                Object* t = Assets::Load(it->get<std::string>(), std::type_index(typeid(Texture)), what);
                m->texture_ = dynamic_cast<Texture*>(t);
            }
        } else if (key.starts_with("_")) {
            Color c;
            what = FieldCodec<Color>::Load(c, *it, ctx);
            if (what.empty()) m->SetColor(key, c);
        } else {
            what = "unknown field \"" + key + "\"";
        }
        if (!what.empty()) {
            error = file + ": /" + key + ": " + what;
            return nullptr;
        }
    }
    // Ownership passes to the caller as a raw pointer.
    return m.release();
}

}  // namespace engine
