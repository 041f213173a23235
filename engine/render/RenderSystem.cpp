/*
 * Turns the registered components into the lists one frame is drawn from, and hands them to the GL
 * side when it is open. BuildFrame settles the lighting, fills one pass per camera in depth order
 * and lets the overlay hook add its quads. A pass gathers the meshes, lines and particles whose
 * layer the camera sees, with solid draws grouped by state and blended ones sorted far to near.
 * Passes and their key lists persist between frames, and the solid sort relies on that to skip
 * work.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/FrameProfile.h"
#include "engine/core/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Gpu.h"
#include "engine/render/Lighting.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"

namespace engine {
namespace {

RenderSystem::OverlayBuilder gOverlay = nullptr;

const Material& DefaultMaterial() {
    static Material m;
    return m;
}

void PushMesh(CameraPass& pass, const Vector3& forward, const Mesh* mesh, const Material* mat, const Matrix4x4& model) {
    if (!mesh) return;
    if (!mat) mat = &DefaultMaterial();
    if (!mat->transparent()) {
        pass.opaque.push_back({mesh, mat, model, 0.0f});  // drawn in material order: no depth
        return;
    }
    // Depth is the distance of the model's origin along the view direction, not the straight
    // distance: an origin 3 to the side and 10 ahead has depth 10.
    pass.blended.push_back({mesh, mat, model, Dot(Vector3(model[3]) - pass.position, forward)});
}

void PushParticles(CameraPass& pass, const ParticleSystem& ps, const Vector3& right, const Vector3& up) {
    const auto& particles = ps.particles();
    if (particles.empty()) return;
    ColorVertex* out = pass.particles.Append(particles.size() * 6);
    for (const auto& p : particles) {
        float t = p.age / p.lifetime;
        float half = p.size * LerpUnclamped(1.0f, ps.endSizeFactor, t) * 0.5f;
        Color c = p.color;
        c.a *= LerpUnclamped(1.0f, ps.endAlpha, t);
        Vector3 rx = right * half, uy = up * half;
        Vector3 ll = p.position - rx - uy, lr = p.position + rx - uy, ur = p.position + rx + uy, ul = p.position - rx + uy;
        *out++ = {ll, c, {-1, -1}};
        *out++ = {lr, c, {1, -1}};
        *out++ = {ur, c, {1, 1}};
        *out++ = {ll, c, {-1, -1}};
        *out++ = {ur, c, {1, 1}};
        *out++ = {ul, c, {-1, 1}};
    }
}

// Opaque draws in runs of one material and one mesh, so the GL side changes as little state as
// it can between them. Each draw is sorted as one number: the low bits of its material's and
// mesh's ids above its place in the list. Two ids that share their low bits only cost a state
// change more, never a wrong picture.
void SortOpaque(CameraPass& pass) {
    auto& draws = pass.opaque;
    // The place in the list gets 16 bits of the key, so 65536 draws is the most it can number; a
    // longer list keeps its original order.
    constexpr size_t kMaxSorted = size_t(1) << 16;
    if (draws.size() < 2 || draws.size() > kMaxSorted) return;
    auto& keys = pass.sortKeys;
    auto& unsorted = pass.unsortedKeys;
    // The scene mostly draws the same things in the same order from frame to frame: then last
    // frame's order is this frame's too, and the sort is skipped.
    bool same = unsorted.size() == draws.size();
    unsorted.resize(draws.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        // Material in bits 40 to 63, mesh in 16 to 39, place in 0 to 15. Material 3, mesh 5, place
        // 7 sorts before material 3, mesh 6, place 0. As places differ, no two keys are equal and
        // the order is fully determined.
        const uint64_t key = (uint64_t(draws[i].material->instanceId() & 0xFFFFFF) << 40) |
                             (uint64_t(draws[i].mesh->instanceId() & 0xFFFFFF) << 16) | uint64_t(i);
        same = same && unsorted[i] == key;
        unsorted[i] = key;
    }
    if (!same || keys.size() != draws.size()) {
        keys.assign(unsorted.begin(), unsorted.end());
        std::sort(keys.begin(), keys.end());
    }
    pass.sorted.resize(draws.size());
    for (size_t i = 0; i < keys.size(); ++i) pass.sorted[i] = draws[keys[i] & 0xFFFF];
    std::swap(draws, pass.sorted);
}

}  // namespace

void Draw2D::Quad(const Vector2 c[4], const Color& color, Kind kind, const Texture* texture, Vector2 uvMin,
                  Vector2 uvMax) {
    if (color.a <= 0) return;
    // Only the last batch can grow. Joining an earlier one would change the drawing order, so
    // quads of one kind with textures A A B A make three batches of 12, 6 and 6 vertices.
    if (batches.empty() || batches.back().kind != kind || batches.back().texture != texture)
        batches.push_back({kind, texture, static_cast<uint32_t>(vertices.size()), 0});
    // Written field by field straight into the list: whole vertices built on the stack first
    // and copied cost more than the writes themselves.
    Vertex2D* out = vertices.Append(6);
    const Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}, {uvMin.x, uvMax.y}};
    constexpr int kCorner[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        out[i].position = c[kCorner[i]];
        out[i].uv = uv[kCorner[i]];
        out[i].color = color;
    }
    batches.back().count += 6;
}

void RenderSystem::SetOverlayBuilder(OverlayBuilder b) { gOverlay = b; }

void RenderSystem::Add(Camera* c) {
    cameras_.push_back(c);
    // Stable, so cameras of equal depth stay in the order they were added. The first in the list
    // is the one whose pass clears the colour buffer.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
}
void RenderSystem::Remove(Camera* c) { Erase(cameras_, c); }

void RenderSystem::BuildPass(const Camera& camera, CameraPass& pass) {
    pass.opaque.clear();
    pass.blended.clear();
    pass.lines.clear();
    pass.particles.clear();
    const Transform* ct = camera.transform();
    Quaternion q = ct->rotation();
    pass.position = ct->position();
    pass.view = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.viewProjection = pass.projection * pass.view;
    pass.clearColor = camera.backgroundColor();
    const Vector3 forward = q * kForward;
    const LayerMask mask = camera.cullingMask();
    // The horizon is found by projecting a point 1000 units ahead at the camera's own height. With
    // a centred projection a level camera puts it at 0, which is mapped below to half the pixel
    // height; tilting up moves it down until the clamp holds it at 0 pixels.
    Vector3 level = Normalize(Vector3(forward.x, 0, forward.z));
    Vector4 far = pass.viewProjection * Vector4(pass.position + (level == Vector3(0) ? forward : level) * 1000.0f, 1);
    float ndcY = far.w > 0 ? far.y / far.w : (forward.y > 0 ? -1.0f : 1.0f);
    pass.horizonY = Clamp((ndcY + 1) * 0.5f, 0.0f, 1.0f) * float(camera.pixelHeight());

    static const Matrix4x4 kIdentity(1.0f);
    // Batches are drawn with the identity matrix, so their vertices must already be in world
    // space. Renderers that report batched() are skipped further down, or they would be drawn
    // twice.
    for (StaticBatch* b : batches_)
        for (const StaticBatch::Batch& batch : b->batches())
            if (mask.Contains(batch.layer)) PushMesh(pass, forward, batch.mesh.get(), batch.material.get(), kIdentity);
    for (Renderer* r : renderers_) {
        if (r->batched() || !mask.Contains(r->gameObject()->layer())) continue;
        if (r->kind() == Renderer::Kind::Mesh) {
            auto* mr = static_cast<MeshRenderer*>(r);
            if (!mr->mesh()) continue;
            Matrix4x4 model = mr->transform()->localToWorldMatrix();
            // A renderer without materials is still queued once, with the default if DrawMaterial
            // gives null. With several, the whole mesh is queued once per material.
            int slots = std::max(1, mr->materialCount());
            for (int i = 0; i < slots; ++i) PushMesh(pass, forward, mr->mesh(), mr->DrawMaterial(i), model);
        } else if (r->kind() == Renderer::Kind::Figure) {
            auto* fr = static_cast<SkinnedFigureRenderer*>(r);
            for (const FigurePart& part : fr->parts()) {
                const Transform* bone = part.bone.get();
                if (!bone) continue;
                Matrix4x4 model = bone->localToWorldMatrix() * TRS(part.offset, part.rotation, part.scale);
                PushMesh(pass, forward, part.mesh.get(), fr->DrawMaterial(part.materialIndex), model);
            }
        }
    }
    SortOpaque(pass);
    std::sort(pass.blended.begin(), pass.blended.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    for (LineRenderer* l : lines_)
        if (mask.Contains(l->gameObject()->layer())) l->AppendRibbon(pass.position, forward, pass.lines);
    const Vector3 right = q * kRight, up = q * kUp;
    for (ParticleSystem* p : particles_)
        if (mask.Contains(p->gameObject()->layer())) PushParticles(pass, *p, right, up);
}

void RenderSystem::BuildFrame(FrameList& out, int width, int height) {
    out.width = width;
    out.height = height;
    Lighting& light = out.lighting;
    // Reset every frame, so a light or settings object that has gone leaves nothing behind. Only
    // the first registered light counts as the sun.
    light = Lighting{};
    light.sunDirection = Normalize(light.sunDirection);
    if (!lights_.empty()) {
        const Light* sun = lights_.front();
        light.sunDirection = sun->transform()->forward();
        Color c = sun->color();
        light.sunColor = {c.r * sun->intensity(), c.g * sun->intensity(), c.b * sun->intensity(), 1};
    }
    if (!settings_.empty()) {
        const RenderSettings* s = settings_.front();
        light.ambient = s->ambientLight;
        light.fog = s->fog;
        light.fogColor = s->fogColor;
        light.fogStart = s->fogStartDistance;
        // Keeps the fog range longer than zero: start 50 and end 20 give an end of 50.001.
        light.fogEnd = std::max(s->fogEndDistance, s->fogStartDistance + 1e-3f);
        light.skyHorizon = s->skyHorizonColor;
    }
    // The list only grows, so passes keep their buffers when cameras go; readers have to go by
    // passCount, not by the size of passes.
    if (out.passes.size() < cameras_.size()) out.passes.resize(cameras_.size());
    out.passCount = cameras_.size();
    for (size_t i = 0; i < cameras_.size(); ++i) {
        BuildPass(*cameras_[i], out.passes[i]);
        out.passes[i].clearColorBuffer = i == 0;
    }
    out.overlay.Clear();
    if (gOverlay) gOverlay(out.overlay, width, height);
}

void RenderSystem::Render() {
    if (Gpu::IsOpen() && Gpu::drawEveryFrame()) DrawNow();  // headless: nothing to draw into
}

bool RenderSystem::DrawNow() {
    if (!Gpu::IsOpen()) return false;
    BuildFrame(frame_, Input::screenWidth(), Input::screenHeight());
    // Opened after BuildFrame, so building the lists is not counted as drawing.
    FrameProfile::Scope timing(FrameProfile::Phase::Drawing);
    Gpu::DrawFrame(frame_);
    return true;
}

}  // namespace engine
