#pragma once
// A frame as plain lists, built on the CPU and then drawn by the GL side. The lists keep their
// capacity from frame to frame, so building a frame allocates nothing once warmed up.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Mesh;
class Material;
class Texture;

/// Vertices written in place: Append hands out room for a whole quad or ribbon at once, and the
/// storage only ever grows (doubling), so a warm frame neither allocates nor clears memory.
template <class T>
class VertexList {
public:
    /// Room for `n` more vertices at the end, to be written through the pointer before the next
    /// Append.
    T* Append(size_t n) {
        if (count_ + n > storage_.size()) storage_.resize(std::max(count_ + n, storage_.size() * 2));
        T* out = storage_.data() + count_;
        count_ += n;
        return out;
    }
    void clear() { count_ = 0; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const T* data() const { return storage_.data(); }
    const T& operator[](size_t i) const { return storage_[i]; }
    const T* begin() const { return storage_.data(); }
    const T* end() const { return storage_.data() + count_; }

private:
    std::vector<T> storage_;
    size_t count_ = 0;
};

struct MeshDraw {
    const Mesh* mesh;
    const Material* material;
    Matrix4x4 model;
    float depth;  // blended draws: distance along the camera's view, for sorting (opaque: 0)
};

/// Unlit coloured geometry in world space (lines and particles), as triangles.
struct ColorVertex {
    Vector3 position;
    Color color;
    Vector2 uv;  // particles: -1..1 across the disc; lines: (0, 0)
};

struct CameraPass {
    Matrix4x4 view, projection, viewProjection;
    Vector3 position;
    Color clearColor;
    float horizonY = 0;  // pixels from the bottom where the horizon crosses the screen's middle
    bool clearColorBuffer = true;
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> blended;  // back to front
    std::vector<uint64_t> sortKeys;      // the opaque draws' sort, kept for the next frame
    std::vector<uint64_t> unsortedKeys;  // the same keys in list order, to tell an unchanged frame
    std::vector<MeshDraw> sorted;
    VertexList<ColorVertex> lines;
    VertexList<ColorVertex> particles;
};

struct Lighting {
    Vector3 sunDirection{0.3f, -0.8f, 0.5f};  // the way the light travels, normalised
    Color sunColor{1, 1, 1, 1};
    Color ambient{0.45f, 0.5f, 0.6f, 1};
    bool fog = false;
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    float fogStart = 40, fogEnd = 250;
    Color skyHorizon = Color::Clear();  // alpha 0: a sky of one colour
};

/// Screen-space drawing for the interface: pixels from the bottom-left.
struct Vertex2D {
    Vector2 position;
    Vector2 uv;
    Color color;
};

class Draw2D {
public:
    enum class Kind : uint8_t { Solid, Picture };
    struct Batch {
        Kind kind;
        const Texture* texture;  // Picture: the sprite or the font atlas; uv (0, 0) is its lower left
        uint32_t first, count;   // vertices, 6 per quad
    };
    /// A quad through four corners (lower left, lower right, upper right, upper left).
    void Quad(const Vector2 corners[4], const Color& color, Kind kind = Kind::Solid, const Texture* texture = nullptr,
              Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
    void Clear() {
        vertices.clear();
        batches.clear();
    }
    VertexList<Vertex2D> vertices;
    std::vector<Batch> batches;
};

struct FrameList {
    int width = 0, height = 0;
    Lighting lighting;
    std::vector<CameraPass> passes;  // in draw order; only the first `passCount` are this frame's
    size_t passCount = 0;
    Draw2D overlay;
    Color clearColor{0, 0, 0, 1};    // with no camera
};

}  // namespace engine
