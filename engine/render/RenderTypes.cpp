/*
 * Makes the render module's types known by name to the registry and gives the asset system loaders
 * for pictures, materials and meshes. Each field registration ties a string to a member, with a
 * range for many of the numbers, so the outside name stays the same when a C++ member is renamed.
 * Base types are registered ahead of those derived from them, and structs and enums ahead of the
 * components that hold them. The picture and mesh loaders return a new object, or null on failure.
 */
#include "engine/render/RenderTypes.h"

#include <fstream>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"

namespace engine {
namespace {

// T is the concrete type to create, so the Sprite loader yields a Sprite though both decode the
// same way. The unique_ptr frees the object if decoding fails.
template <class T>
Object* LoadPicture(const std::string& file, std::string& error) {
    auto t = std::make_unique<T>();
    if (!Texture::Decode(file, *t, error)) return nullptr;
    return t.release();
}

Object* LoadObj(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that did not open leaves the stream failed, so parsing is skipped and error stays as
    // the caller passed it; it has to come in empty for the fallback text to appear. An empty file
    // does open and is reported as having no faces.
    Mesh* m = in ? Mesh::FromObj(text.str(), error) : nullptr;
    if (!m) error = file + ": " + (error.empty() ? "cannot be read" : error);
    return m;
}

}  // namespace

void RegisterRenderTypes() {
    Types::Add<Texture>("Texture");
    Types::Add<Sprite>("Sprite").Base<Texture>();
    Types::Add<Material>("Material");
    Types::Add<Mesh>("Mesh");
    // Two loaders share .png and are told apart by the type they are registered under.
    Assets::RegisterLoader(typeid(Texture), {".png"}, LoadPicture<Texture>);
    Assets::RegisterLoader(typeid(Sprite), {".png"}, LoadPicture<Sprite>);
    Assets::RegisterLoader(typeid(Material), {".json"},
                           [](const std::string& f, std::string& e) -> Object* { return Material::LoadFile(f, e); });
    Assets::RegisterLoader(typeid(Mesh), {".obj"}, LoadObj);

    Types::Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView_, Range::Between(1, 179))
        .Field("nearClipPlane", &Camera::near_, Range::Above(0, 1e6))
        .Field("farClipPlane", &Camera::far_, Range::Above(0, 1e7))
        .Field("backgroundColor", &Camera::background_)
        .Field("depth", &Camera::depth_, Range::Between(-1000, 1000))
        .Field("cullingMask", &Camera::cullingMask_);
    Types::Add<Light>("Light")
        .Field("color", &Light::color_)
        .Field("intensity", &Light::intensity_, Range::Between(0, 100));
    // The two fog distances are limited one by one, so an end before the start can get through;
    // BuildFrame then moves the end just past the start.
    Types::Add<RenderSettings>("RenderSettings")
        .Field("ambientLight", &RenderSettings::ambientLight)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStartDistance", &RenderSettings::fogStartDistance, Range::Between(0, 1e6))
        .Field("fogEndDistance", &RenderSettings::fogEndDistance, Range::Between(0, 1e6))
        .Field("skyHorizonColor", &RenderSettings::skyHorizonColor);

    // The material slots are declared once here for both renderer kinds below, which name Renderer
    // as their Base.
    Types::Add<Renderer>("Renderer").Field("materials", &Renderer::slots_);
    Types::Add<MeshRenderer>("MeshRenderer").Base<Renderer>().Field("mesh", &MeshRenderer::mesh_);
    Types::Add<StaticBatch>("StaticBatch");
    Types::AddStruct<FigurePart>("FigurePart")
        .Field("bone", &FigurePart::bone)
        .Field("mesh", &FigurePart::mesh)
        .Field("offset", &FigurePart::offset, Range::Between(-1e5, 1e5))
        .Field("rotation", &FigurePart::rotation)
        .Field("scale", &FigurePart::scale, Range::Above(0, 1e5))
        .Field("materialIndex", &FigurePart::materialIndex, Range::Between(0, 255));
    Types::Add<SkinnedFigureRenderer>("SkinnedFigureRenderer")
        .Base<Renderer>()
        .Field("parts", &SkinnedFigureRenderer::parts_);

    // The outside name material stands for the member sharedMaterial.
    Types::Add<LineRenderer>("LineRenderer")
        .Field("positions", &LineRenderer::positions_, Range::Between(-1e6, 1e6))
        .Field("startWidth", &LineRenderer::startWidth, Range::Between(0, 1e4))
        .Field("endWidth", &LineRenderer::endWidth, Range::Between(0, 1e4))
        .Field("widthMultiplier", &LineRenderer::widthMultiplier, Range::Between(0, 1e4))
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("material", &LineRenderer::sharedMaterial);

    // A new shape needs an entry here as well as a case in EmitOne.
    Types::AddEnum<ParticleShape>("ParticleShape", {{"Point", ParticleShape::Point},
                                                    {"Sphere", ParticleShape::Sphere},
                                                    {"Cone", ParticleShape::Cone}});
    Types::AddStruct<ParticleBurst>("ParticleBurst").Field("time", &ParticleBurst::time, Range::Between(0, 3600)).Field("count", &ParticleBurst::count, Range::Between(0, 10000));
    // Lifetime may be 0 here because EmitOne raises it to 0.001. The cap of 10000 on maxParticles
    // also bounds the memory Awake reserves up front. The methods at the end are exposed by name;
    // Emit's count has no range, and Emit itself cuts it to the free room.
    Types::Add<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration, Range::Above(0, 3600))
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime, Range::Between(0, 3600))
        .Field("startSpeed", &ParticleSystem::startSpeed, Range::Between(-1000, 1000))
        .Field("startSize", &ParticleSystem::startSize, Range::Between(0, 1e4))
        .Field("startColorMin", &ParticleSystem::startColorMin)
        .Field("startColorMax", &ParticleSystem::startColorMax)
        .Field("gravityModifier", &ParticleSystem::gravityModifier, Range::Between(-100, 100))
        .Field("maxParticles", &ParticleSystem::maxParticles, Range::Between(0, 10000))
        .Field("rateOverTime", &ParticleSystem::rateOverTime, Range::Between(0, 10000))
        .Field("bursts", &ParticleSystem::bursts)
        .Field("shape", &ParticleSystem::shape)
        .Field("shapeRadius", &ParticleSystem::shapeRadius, Range::Between(0, 1e4))
        .Field("shapeAngle", &ParticleSystem::shapeAngle, Range::Between(0, 90))
        .Field("endSizeFactor", &ParticleSystem::endSizeFactor, Range::Between(0, 1000))
        .Field("endAlpha", &ParticleSystem::endAlpha, Range::Between(0, 1))
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear)
        .Method("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
