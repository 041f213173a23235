/*
 * Builds triangle meshes in memory, from a set of built-in shapes or from OBJ text, and resolves
 * mesh fields in loaded data. The helpers that add geometry offset their indices by the vertices
 * already present, so one mesh can be put together from several calls. Built-in shapes are made on
 * first request and then shared, while a parsed mesh passes to the caller. Both routes compute the
 * bounds last, once the vertices are complete.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>

#include "engine/render/Gpu.h"

namespace engine {
namespace {

// Corners counter-clockwise as seen from the side the face shows (back faces are culled).
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
    // Taken before the pushes so the indices point at this quad's own corners: with 4 vertices
    // present they become 4, 5, 6 and 4, 6, 7.
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

void BuildBox(Mesh& m) {
    const float h = 0.5f;
    // Each face counter-clockwise seen from outside, corners from its lower left.
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // front (-z)
    AddQuad(m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    AddQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    AddQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
}

// A surface of revolution about y: `profile` gives (radius, y, normal in the xy plane) rows.
void BuildRevolved(Mesh& m, const std::vector<std::array<float, 4>>& profile, int segments) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    // Each ring has segments + 1 vertices; the last lies where the first does, so that u can run
    // on to 1 instead of jumping back to 0. The profile needs at least two rows, as v divides by
    // the row count less one.
    for (size_t row = 0; row < profile.size(); ++row) {
        auto [r, y, nr, ny] = profile[row];
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * s / segments;
            Vector3 dir{std::sin(a), 0, std::cos(a)};
            m.vertices.push_back({dir * r + Vector3(0, y, 0), Normalize(dir * nr + Vector3(0, ny, 0)),
                                  {float(s) / segments, float(row) / (profile.size() - 1)}});
        }
    }
    const uint32_t stride = segments + 1;
    for (uint32_t row = 0; row + 1 < profile.size(); ++row)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            // a and b are neighbours on one ring, c and d lie above them on the next. This order
            // faces outward only when the profile runs from bottom to top.
            uint32_t a = base + row * stride + s, b = a + 1, c = a + stride, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d}) m.indices.push_back(i);
        }
}

// Rows of a sphere's profile from latitude `fromLat` to `toLat` (radians, -pi/2 at the bottom).
void AddArc(std::vector<std::array<float, 4>>& profile, float radius, float centreY, float fromLat, float toLat,
            int rows) {
    for (int i = 0; i <= rows; ++i) {
        float lat = fromLat + (toLat - fromLat) * i / rows;
        profile.push_back({radius * std::cos(lat), centreY + radius * std::sin(lat), std::cos(lat), std::sin(lat)});
    }
}

// A fan around a centre vertex. The sign of ny picks the winding as well as the normal, so a cap
// on the underside is not culled when seen from below.
void BuildDisc(Mesh& m, float y, float radius, float ny, int segments) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * s / segments;
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius}, {0, ny, 0},
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        if (ny > 0) {
            for (uint32_t i : {centre, b, a}) m.indices.push_back(i);
        } else {
            for (uint32_t i : {centre, a, b}) m.indices.push_back(i);
        }
    }
}

std::unique_ptr<Mesh> Build(PrimitiveType type) {
    auto m = std::make_unique<Mesh>();
    const int seg = 24;
    switch (type) {
    case PrimitiveType::Box:
        m->name("Box");
        BuildBox(*m);
        break;
    case PrimitiveType::Sphere: {
        m->name("Sphere");
        std::vector<std::array<float, 4>> profile;
        AddArc(profile, 0.5f, 0, -kPi / 2, kPi / 2, 16);
        BuildRevolved(*m, profile, seg);
        break;
    }
    case PrimitiveType::Capsule: {
        m->name("Capsule");
        std::vector<std::array<float, 4>> profile;
        AddArc(profile, 0.5f, -0.5f, -kPi / 2, 0, 8);
        // The lower arc ends and this one starts at radius 0.5 with a sideways normal, at y -0.5
        // and 0.5, so the strip BuildRevolved lays between those two rows is the straight side.
        AddArc(profile, 0.5f, 0.5f, 0, kPi / 2, 8);
        BuildRevolved(*m, profile, seg);
        break;
    }
    case PrimitiveType::Cylinder:
        m->name("Cylinder");
        BuildRevolved(*m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, seg);
        BuildDisc(*m, 1, 0.5f, 1, seg);
        BuildDisc(*m, -1, 0.5f, -1, seg);
        break;
    case PrimitiveType::Plane:
        m->name("Plane");
        AddQuad(*m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
        break;
    case PrimitiveType::Quad:
        m->name("Quad");
        AddQuad(*m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
        break;
    }
    m->RecalculateBounds();
    return m;
}

const std::pair<const char*, PrimitiveType> kPrimitiveNames[] = {
    {"Box", PrimitiveType::Box},           {"Cube", PrimitiveType::Box},   {"Sphere", PrimitiveType::Sphere},
    {"Capsule", PrimitiveType::Capsule},   {"Cylinder", PrimitiveType::Cylinder},
    {"Plane", PrimitiveType::Plane},       {"Quad", PrimitiveType::Quad},
};

}  // namespace

Mesh* Mesh::Primitive(PrimitiveType type) {
    // One slot per PrimitiveType value, indexed by the enum, so a new value needs a larger array
    // as well as a case in Build. Callers share the Mesh, and a change to it shows wherever that
    // primitive is used.
    static std::unique_ptr<Mesh> made[6];
    auto& slot = made[static_cast<int>(type)];
    if (!slot) slot = Build(type);
    return slot.get();
}

Mesh* Mesh::PrimitiveNamed(const std::string& name) {
    for (auto& [n, t] : kPrimitiveNames)
        if (name == n) return Primitive(t);
    return nullptr;
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = Vector3(0);
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box: positions from
    // 5 to 7 give 5 to 7, not 0 to 7.
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

Mesh::~Mesh() { Gpu::ReleaseMesh(gpu); }

Mesh* Mesh::FromObj(const std::string& text, std::string& error) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    auto mesh = std::make_unique<Mesh>();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool needNormals = false;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            return nullptr;
        };
        if (tag == "v" || tag == "vn") {
            Vector3 p;
            if (!(ls >> p.x >> p.y >> p.z)) return bad("expected three numbers");
            (tag == "v" ? positions : normals).push_back(p);
        } else if (tag == "vt") {
            Vector2 t;
            if (!(ls >> t.x >> t.y)) return bad("expected two numbers");
            uvs.push_back(t);
        } else if (tag == "f") {
            std::vector<uint32_t> corners;
            std::string word;
            while (ls >> word) {
                int vi = 0, ti = 0, ni = 0;
                // Tried from the fullest form down, because a plain %d would accept them all. For
                // 7//3 the first pattern stops after 7 and the second reads both numbers, leaving
                // ti at 0 for no uv.
                if (std::sscanf(word.c_str(), "%d/%d/%d", &vi, &ti, &ni) != 3 &&
                    std::sscanf(word.c_str(), "%d//%d", &vi, &ni) != 2 && std::sscanf(word.c_str(), "%d/%d", &vi, &ti) != 2 &&
                    std::sscanf(word.c_str(), "%d", &vi) != 1)
                    return bad("malformed face corner");
                // OBJ counts from 1, and negative numbers count back from the latest entry: with 8
                // positions, 1 becomes 0 and -1 becomes 7. The sizes are those read so far, so a
                // face has to follow the data it uses. A position of 0 turns into -1 and is
                // refused below.
                auto fix = [](int i, size_t n) { return i < 0 ? int(n) + i : i - 1; };
                vi = fix(vi, positions.size());
                ti = ti ? fix(ti, uvs.size()) : -1;
                ni = ni ? fix(ni, normals.size()) : -1;
                if (vi < 0 || vi >= int(positions.size()) || ti >= int(uvs.size()) || ni >= int(normals.size()))
                    return bad("face refers to a missing vertex");
                MeshVertex v{positions[vi], ni >= 0 ? normals[ni] : Vector3(0), ti >= 0 ? uvs[ti] : Vector2(0)};
                if (ni < 0) needNormals = true;
                // Every corner gets a vertex of its own, so a flat normal filled in later cannot
                // spill over to a neighbouring face.
                corners.push_back(static_cast<uint32_t>(mesh->vertices.size()));
                mesh->vertices.push_back(v);
            }
            if (corners.size() < 3) return bad("a face needs three corners");
            for (size_t i = 1; i + 1 < corners.size(); ++i)
                for (uint32_t c : {corners[0], corners[i], corners[i + 1]}) mesh->indices.push_back(c);
        }
    }
    if (mesh->indices.empty()) {
        error = "no faces";
        return nullptr;
    }
    if (needNormals)  // flat normals, the city's look
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            auto& a = mesh->vertices[mesh->indices[i]];
            auto& b = mesh->vertices[mesh->indices[i + 1]];
            auto& c = mesh->vertices[mesh->indices[i + 2]];
            // Front faces wind counter-clockwise on the screen; in a left-handed world that makes
            // the outward normal (c - a) x (b - a).
            Vector3 n = Normalize(Cross(c.position - a.position, b.position - a.position));
            // Normals given by the text stay. In a fanned quad without normals the second triangle
            // finds two corners already filled by the first and sets only the last one.
            for (auto* v : {&a, &b, &c})
                if (v->normal == Vector3(0)) v->normal = n;
        }
    mesh->RecalculateBounds();
    // Ownership passes to the caller; on the earlier failures the unique_ptr frees the half-built
    // mesh.
    return mesh.release();
}

std::string FieldCodec<Ref<Mesh>>::Load(Ref<Mesh>& out, const Json& v, LoadContext& ctx) {
    if (v.is_string())
        if (Mesh* m = Mesh::PrimitiveNamed(v.get<std::string>())) {
            out = m;
            return {};
        }
    return detail::LoadObjectRef(
        v, ctx, std::type_index(typeid(Mesh)),
        [&out](Object* o) {
            // A null reference is accepted and leaves out null; an object that is not a Mesh fails
            // the cast and is refused.
            out = dynamic_cast<Mesh*>(o);
            return o == nullptr || out != nullptr;
        },
        "Mesh");
}

}  // namespace engine
