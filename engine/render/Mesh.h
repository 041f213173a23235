#pragma once
// Triangle meshes: the built-in primitives (sizes as the game's scenes expect them: a unit box, a
// sphere of diameter 1, a capsule and a cylinder 2 tall and 1 wide, a 10 x 10 plane facing up, a
// unit quad facing -z) and mesh assets from Wavefront OBJ files.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    Color color{1, 1, 1, 1};  // multiplies the material's colour; merged scenery bakes it here
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

/// What the GL side keeps for an uploaded mesh or texture; `epoch` tells which context made it.
struct GpuHandle {
    uint32_t a = 0, b = 0, c = 0;
    uint32_t epoch = 0;
};

class Mesh : public Object {
public:
    /// The shared built-in mesh of a primitive; lives for the whole run.
    static Mesh* Primitive(PrimitiveType type);
    /// "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"; null for any other name.
    static Mesh* PrimitiveNamed(const std::string& name);
    /// Parses OBJ text (v, vn, vt, f with polygons fanned); null and `error` when malformed.
    static Mesh* FromObj(const std::string& text, std::string& error);

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
    void RecalculateBounds();

    ~Mesh() override;
    mutable GpuHandle gpu;  // the GL side's buffers; see Gpu.h
};

/// A mesh field reads a primitive name ("Box") or a mesh asset path ("meshes/Hand").
template <>
struct FieldCodec<Ref<Mesh>> {
    static std::string Load(Ref<Mesh>& out, const Json& v, LoadContext& ctx);
    static void Copy(const Ref<Mesh>& s, Ref<Mesh>& d, CloneContext&) { d = s; }
};

}  // namespace engine
