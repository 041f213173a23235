#pragma once
// Static scenery drawn as a few large meshes: at Start, every mesh renderer below this node whose
// materials are all opaque is merged, in world space and with its colours baked into the
// vertices, into one mesh per layer, texture and glow. The merged renderers stay enabled (colliders,
// look-ups and material reads see them as before) but no longer draw on their own.
//
// What it merges must stand still: moving a merged node does not move its picture. Disabling or
// destroying a merged renderer, giving it other materials or asking for its own copies (to
// recolour it) takes it out and merges the rest again before the next frame is built; renderers
// added below the node later draw on their own, and so does everything while the batch is off.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer;

class StaticBatch : public Component {
public:
    struct Batch {
        int layer;
        std::unique_ptr<Mesh> mesh;          // world space, vertex colours from the materials
        std::unique_ptr<Material> material;  // white, with the batch's texture and glow
    };

    /// Merges the renderers below this node now (Start does it, and enabling it again).
    void Combine();
    /// The merged meshes, after merging again if a member changed since.
    const std::vector<Batch>& batches();
    /// Renderers drawn through this batch.
    int rendererCount() const { return static_cast<int>(members_.size()); }
    /// A member changed: merge again before the next frame.
    void MarkDirty() { dirty_ = true; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Merge();
    void Release();

    std::vector<Ref<MeshRenderer>> members_;
    std::vector<Batch> batches_;
    bool started_ = false;
    bool dirty_ = false;
};

}  // namespace engine
