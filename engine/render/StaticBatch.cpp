#include "engine/render/StaticBatch.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A renderer can join when everything its slots draw with is opaque (a blended slot must be
// sorted with the other blended draws each frame) and it has no materials of its own (asking
// for them is how code that recolours a renderer starts).
bool Batchable(const MeshRenderer& r) {
    if (!r.mesh() || r.hasOwnMaterials()) return false;
    for (int i = 0; i < std::max(1, r.materialCount()); ++i) {
        const Material* m = r.DrawMaterial(i);
        if (m && m->transparent()) return false;
    }
    return true;
}

// A city's merged meshes are megabytes, dropped with their level and made again by the next one.
// Their storage is handed from the batch that goes to the next merge, so a level load writes
// into pages it already has instead of faulting fresh ones in (the load hands its free memory
// back to the system, so freed storage would come back page by page). Only storage close to the
// size asked for is taken, and what no merge takes is freed at the next one: resident memory
// still follows the scenery that is loaded.
struct SpareStorage {
    std::vector<std::vector<MeshVertex>> vertices;
    std::vector<std::vector<uint32_t>> indices;
};
SpareStorage& Spares() {
    static SpareStorage spares;
    return spares;
}

void HandOver(std::vector<StaticBatch::Batch>& batches) {
    SpareStorage& spares = Spares();
    for (StaticBatch::Batch& b : batches) {
        if (!b.mesh) continue;
        b.mesh->vertices.clear();
        b.mesh->indices.clear();
        spares.vertices.push_back(std::move(b.mesh->vertices));
        spares.indices.push_back(std::move(b.mesh->indices));
    }
    batches.clear();
}

// Storage for `count` items: the smallest spare that holds them without wasting more than half
// again, else fresh.
template <class T>
void Provide(std::vector<T>& out, size_t count, std::vector<std::vector<T>>& spares) {
    size_t best = spares.size();
    for (size_t i = 0; i < spares.size(); ++i) {
        const size_t room = spares[i].capacity();
        if (room >= count && room <= count + count / 2 + 64 && (best == spares.size() || room < spares[best].capacity()))
            best = i;
    }
    if (best != spares.size()) {
        out = std::move(spares[best]);
        spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(best));
    }
    out.clear();
    out.reserve(count);
}

}  // namespace

void StaticBatch::Start() {
    started_ = true;
    Combine();
}

void StaticBatch::Combine() {
    Release();
    for (MeshRenderer* r : gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        if (!r->enabled() || !Batchable(*r)) continue;
        members_.push_back(r);
    }
    Merge();
}

const std::vector<StaticBatch::Batch>& StaticBatch::batches() {
    if (dirty_) Merge();
    return batches_;
}

void StaticBatch::Merge() {
    dirty_ = false;
    HandOver(batches_);
    // Members that went away or changed their looks leave the batch for good.
    std::erase_if(members_, [&](const Ref<MeshRenderer>& m) {
        MeshRenderer* r = m.get();
        if (r && r->isActiveAndEnabled() && Batchable(*r)) return false;
        if (r) r->batch_ = nullptr, r->inBatch_ = false;
        return true;
    });
    // A glow is added after lighting, so it cannot ride in the vertex colours: glowing parts
    // batch only with parts of the same glow.
    auto batchFor = [&](const MeshRenderer& r, int slot) -> Batch& {
        const Material* material = r.DrawMaterial(slot);
        const Texture* texture = material ? material->mainTexture() : nullptr;
        const Color glow = material ? material->emission() : Color::Black();
        const int layer = r.gameObject()->layer();
        for (Batch& b : batches_)
            if (b.layer == layer && b.material->mainTexture() == texture && b.material->emission() == glow) return b;
        batches_.push_back({layer, std::make_unique<Mesh>(), std::make_unique<Material>()});
        Batch& made = batches_.back();
        made.material->mainTexture(const_cast<Texture*>(texture));
        made.material->emission(glow);
        return made;
    };
    // Each merged mesh is sized once before it is written: grown vertex by vertex, a city's
    // batch was copied over a dozen times per load.
    std::vector<std::pair<size_t, size_t>> sizes;  // vertices and indices per batch
    for (const Ref<MeshRenderer>& m : members_) {
        const MeshRenderer& r = *m.get();
        for (int slot = 0; slot < std::max(1, r.materialCount()); ++slot) {
            const size_t b = static_cast<size_t>(&batchFor(r, slot) - batches_.data());
            if (sizes.size() <= b) sizes.resize(b + 1);
            sizes[b].first += r.mesh()->vertices.size();
            sizes[b].second += r.mesh()->indices.size();
        }
    }
    SpareStorage& spares = Spares();
    for (size_t b = 0; b < batches_.size(); ++b) {
        Provide(batches_[b].mesh->vertices, sizes[b].first, spares.vertices);
        Provide(batches_[b].mesh->indices, sizes[b].second, spares.indices);
    }
    spares.vertices.clear();
    spares.indices.clear();
    for (const Ref<MeshRenderer>& m : members_) {
        MeshRenderer* r = m.get();
        r->batch_ = this;
        r->inBatch_ = true;
        const Mesh& source = *r->mesh();
        const Matrix4x4 model = r->transform()->localToWorldMatrix();
        const glm::mat3 linear(model);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        const bool mirrored = glm::determinant(linear) < 0;  // a mirrored node turns its faces
        for (int slot = 0; slot < std::max(1, r->materialCount()); ++slot) {
            const Material* material = r->DrawMaterial(slot);
            const Color colour = material ? material->color() : Color::White();
            Mesh& out = *batchFor(*r, slot).mesh;
            const auto base = static_cast<uint32_t>(out.vertices.size());
            for (const MeshVertex& v : source.vertices)
                out.vertices.push_back({MultiplyPoint(model, v.position), Normalize(normalMatrix * v.normal), v.uv,
                                        Times(v.color, colour)});
            for (size_t i = 0; i + 2 < source.indices.size(); i += 3) {
                const uint32_t a = source.indices[i], b = source.indices[i + 1], c = source.indices[i + 2];
                out.indices.push_back(base + a);
                out.indices.push_back(base + (mirrored ? c : b));
                out.indices.push_back(base + (mirrored ? b : c));
            }
        }
    }
    for (Batch& b : batches_) {
        b.mesh->name("StaticBatch");
        b.mesh->RecalculateBounds();
    }
}

void StaticBatch::Release() {
    for (const Ref<MeshRenderer>& m : members_)
        if (MeshRenderer* r = m.get()) r->batch_ = nullptr, r->inBatch_ = false;
    members_.clear();
    HandOver(batches_);
}

void StaticBatch::OnEnable() {
    World::Current().System<RenderSystem>().Add(this);
    if (started_) Combine();
}

// A switched-off batch hands its renderers back, so they draw on their own.
void StaticBatch::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
    Release();
}
void StaticBatch::OnDestroy() { Release(); }

}  // namespace engine
