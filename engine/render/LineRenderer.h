#pragma once
// A line through points, drawn as a ribbon that faces the camera. Fewer than two points draw
// nothing.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/FrameList.h"
#include "engine/render/Material.h"

namespace engine {

void RegisterRenderTypes();

class LineRenderer : public Component {
public:
    /// Room for a rope's worth of points is made with the line, not while it pays out.
    LineRenderer() { positions_.reserve(kReservedPoints); }
    int positionCount() const { return static_cast<int>(positions_.size()); }
    /// Grows with copies of the last point (or zeros), or drops points from the end.
    void positionCount(int n);
    /// Out-of-range indices log one error and change nothing.
    void SetPosition(int index, const Vector3& p);
    Vector3 GetPosition(int index) const;
    void SetPositions(const std::vector<Vector3>& ps) { positions_ = ps; }
    const std::vector<Vector3>& positions() const { return positions_; }

    /// Appends the ribbon seen from `eye` looking along `viewForward` (unit): two triangles per
    /// segment. Each point is widened parallel to the screen, across the line as it is seen, so a
    /// point at depth d is exactly width × (pixels per unit at depth 1) / d wide on screen: never
    /// wider than its width at the camera's near plane, however close to the eye it comes.
    void AppendRibbon(const Vector3& eye, const Vector3& viewForward, VertexList<ColorVertex>& out) const;

    /// Width in world units at the first and the last point (times widthMultiplier).
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    float widthMultiplier = 1;
    Color startColor = Color::White();
    Color endColor = Color::White();
    /// Points in world space; false: in the node's local space.
    bool useWorldSpace = true;
    /// Optional: its colour multiplies the line's.
    Ref<Material> sharedMaterial;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterRenderTypes();
    static constexpr size_t kReservedPoints = 64;
    std::vector<Vector3> positions_;
};

}  // namespace engine
