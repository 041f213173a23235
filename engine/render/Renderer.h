#pragma once
// Renderers draw meshes with materials. Material slots hold shared assets (sharedMaterials);
// material()/materials() give the renderer its own copies, made on first access, so changing
// them never touches the asset or another renderer. A disabled renderer or an inactive object
// draws nothing.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"

namespace engine {

void RegisterRenderTypes();
class StaticBatch;

class Renderer : public Component {
public:
    /// What the frame builder draws it as, read without a cast per renderer per frame.
    enum class Kind : uint8_t { None, Mesh, Figure };
    Renderer() = default;
    Kind kind() const { return kind_; }
    /// Drawn through a static batch this frame instead of on its own.
    bool batched() const { return inBatch_; }
    /// Whether material()/materials() made this renderer its own copies.
    bool hasOwnMaterials() const;

    /// This renderer's own copy of slot 0 (made from the shared asset on first access).
    Material* material();
    /// Puts `m` in slot 0 as is (a later material() copies it).
    void material(Material* m) { sharedMaterial(m); }
    /// This renderer's own copies of every slot.
    const std::vector<Material*>& materials();
    /// Fills the slots from `ms`: this renderer's own copies stay its copies (a list read from
    /// materials() and given back with one slot replaced keeps the other slots); any other
    /// material becomes that slot's asset, copied on the next materials().
    void materials(const std::vector<Material*>& ms) { Assign(ms); }
    /// The asset in slot 0 (null when there is none).
    Material* sharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].get(); }
    void sharedMaterial(Material* m);
    std::vector<Material*> sharedMaterials() const;
    /// Replaces every slot's asset and drops this renderer's copies, except the copies given back.
    void sharedMaterials(const std::vector<Material*>& ms) { Assign(ms); }
    int materialCount() const { return static_cast<int>(slots_.size()); }
    /// What slot `i` draws with: the renderer's copy when made, else the asset; null when none.
    const Material* DrawMaterial(int slot) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

protected:
    explicit Renderer(Kind kind) : kind_(kind) {}
    friend void RegisterRenderTypes();
    friend class StaticBatch;
    void MakeInstances();
    void LeaveBatch();
    void Assign(const std::vector<Material*>& ms);
    std::vector<Ref<Material>> slots_;  // the data field "materials"
    std::vector<std::unique_ptr<Material>> instances_;
    std::vector<Material*> instanceView_;
    Ref<StaticBatch> batch_;  // set while a static batch draws this renderer
    bool inBatch_ = false;    // the same, read every frame without a handle check
    Kind kind_ = Kind::None;
};

/// One mesh; each submesh-free mesh uses slot 0 (extra slots draw the mesh again on top, as
/// the game's look stacks them).
class MeshRenderer : public Renderer {
public:
    MeshRenderer() : Renderer(Kind::Mesh) {}
    Mesh* mesh() const { return mesh_.get(); }
    void mesh(Mesh* m) {
        mesh_ = m;
        LeaveBatch();
    }

private:
    friend void RegisterRenderTypes();
    Ref<Mesh> mesh_;
};

/// A humanoid figure drawn as parts that each follow one bone.
struct FigurePart {
    Ref<Transform> bone;
    Ref<Mesh> mesh;
    Vector3 offset{0, 0, 0};       // in the bone's space
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    int materialIndex = 0;         // the renderer's slot this part is dressed with
};

class SkinnedFigureRenderer : public Renderer {
public:
    SkinnedFigureRenderer() : Renderer(Kind::Figure) {}
    std::vector<FigurePart>& parts() { return parts_; }
    const std::vector<FigurePart>& parts() const { return parts_; }

private:
    friend void RegisterRenderTypes();
    std::vector<FigurePart> parts_;
};

}  // namespace engine
