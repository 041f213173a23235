// The GL ES 3 backend: three small shaders (lit meshes, unlit coloured triangles for lines and
// particles, the interface), one frame target that screenshots read back, and the buffers of
// meshes and textures, uploaded on first use.
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/FrameList.h"
#include "engine/render/Gpu.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

// Turns a FrameList into GL calls. DrawFrame sizes the offscreen target, runs each camera pass
// (sky, opaque meshes, blended meshes, lines, particles), lays the interface over them and copies
// the result to the default framebuffer; ReadFrame reads that same target afterwards. All of it
// works on the one State behind S(), which Open fills and Close resets, so Open must succeed, with
// a GL context current, before anything is drawn. Meshes and textures carry handles stamped with
// the epoch of the Open they were uploaded under, and a stamp from another epoch leads to a new
// upload.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMat;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_world;
out vec4 v_color;
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = u_normalMat * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * w;
})";

// u_sunDir is the way the light travels, so it is negated: a face turned to the sun gets 1, one
// turned away gets 0. Fog goes on last and so covers the glow too. With start 40 and end 250, a
// point 145 units from the camera is mixed half way to the fog colour.
const char* kMeshFs = R"(#version 300 es
precision highp float;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_world;
in vec4 v_color;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform sampler2D u_tex;
uniform vec3 u_sunDir;
uniform vec3 u_sunColor;
uniform vec3 u_ambient;
uniform vec3 u_camPos;
uniform vec3 u_fog;  // start, end, on
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec4 base = u_color * v_color * texture(u_tex, v_uv);
    vec3 n = normalize(v_normal);
    float lit = max(dot(n, -u_sunDir), 0.0);
    vec3 c = base.rgb * (u_ambient + u_sunColor * lit) + u_emission;
    if (u_fog.z > 0.5) {
        float f = clamp((length(v_world - u_camPos) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
        c = mix(c, u_fogColor, f);
    }
    o_color = vec4(c, base.a);
})";

const char* kColorVs = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
})";

// For discs v_uv is 0 at the centre and has length 1 at the rim, and r is the squared distance.
// Half way out r is 0.25 and alpha keeps 1 - 0.0625 = 0.9375 of itself; at the rim it reaches 0,
// so the discard leaves no hard edge.
const char* kColorFs = R"(#version 300 es
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform int u_disc;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (u_disc == 1) {
        float r = dot(v_uv, v_uv);
        if (r > 1.0) discard;
        c.a *= 1.0 - r * r;  // soft edge
    }
    o_color = c;
})";

// Positions are pixels counted from the lower left. On a screen 800 wide, x = 0 becomes -1, 400
// becomes 0 and 800 becomes 1; y goes the same way, growing upwards.
const char* k2dVs = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
})";

const char* k2dFs = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = v_color * texture(u_tex, v_uv); })";

struct MeshProgram {
    GLuint id = 0;
    GLint model, viewProj, normalMat, color, emission, tex, sunDir, sunColor, ambient, camPos, fog, fogColor;
};
struct ColorProgram {
    GLuint id = 0;
    GLint viewProj, disc;
};
struct Program2d {
    GLuint id = 0;
    GLint screen, tex;
};

// A stream buffer keeps its storage from frame to frame and grows only when a frame needs more.
struct Stream {
    GLuint vao = 0, vbo = 0;
    size_t capacity = 0;  // bytes
};

// What the mesh pass has bound, so a draw sets only what differs from the one before it.
struct Bound {
    GLuint vao = 0, texture = 0;
    const Material* material = nullptr;
    GLenum frontFace = GL_CCW;
    // False until the first draw is made. Until then it overrules each comparison, so that draw
    // sets everything, whatever GL had bound before.
    bool any = false;
};

struct State {
    bool open = false;
    uint32_t epoch = 0;
    MeshProgram mesh;
    ColorProgram color;
    Program2d ui;
    GLuint white = 0;
    Stream colorStream, uiStream;
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fbWidth = 0, fbHeight = 0;
    bool drewFrame = false;
    bool everyFrame = true;
    Gpu::Stats stats;
};

State& S() {
    static State s;
    return s;
}

// Returns 0 and fills `error` on failure, with the driver's log cut to 1023 characters. The failed
// shader is deleted here; a good one belongs to the caller.
GLuint Compile(GLenum kind, const char* src, std::string& error) {
    GLuint sh = glCreateShader(kind);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, error) : 0;
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL keeps an attached shader alive until its program goes, so deleting here only leaves the
    // program as the last holder.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint MakeTexture(int w, int h, const uint8_t* topFirstRows) {
    // Rows go in bottom first, so uv (0, 0) is the picture's lower left.
    std::vector<uint8_t> flipped(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[size_t(y) * w * 4], topFirstRows + size_t(h - 1 - y) * w * 4, size_t(w) * 4);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    // Only level 0 exists. GL's default minifying filter wants mipmaps and would treat the texture
    // as incomplete, so a filter without them must be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Uploads the pixels once per epoch and caches the name on the texture itself, so materials
// sharing a texture share the upload. A missing or empty one becomes the white pixel, which leaves
// colours unchanged when the shaders multiply by it.
GLuint TextureOf(const Texture* t) {
    if (!t || t->pixels().empty()) return S().white;
    if (t->gpu.epoch != S().epoch || !t->gpu.a) {
        t->gpu.a = MakeTexture(t->width(), t->height(), t->pixels().data());
        t->gpu.epoch = S().epoch;
    }
    return t->gpu.a;
}

// Uploads the mesh once per epoch and then returns the cached array. Later edits to the mesh's
// vectors are not seen while its handle stays current. Callers must bind the result themselves.
GLuint VaoOf(const Mesh& m) {
    if (m.gpu.epoch == S().epoch && m.gpu.a) return m.gpu.a;
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo);
    // The index buffer binding is stored in the bound vertex array, so this has to come after the
    // array is bound and before it is unbound; a draw then needs only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, color));
    glBindVertexArray(0);
    m.gpu = {vao, vbo, ibo, S().epoch};
    return vao;
}

// Sets the vertex layout once; storage comes with the first Upload. The locations must match the
// shaders, and the two layouts differ: 1 is uv and 2 is colour for the interface, the other way
// round for coloured triangles.
void MakeStream(Stream& stream, bool is2d) {
    glGenVertexArrays(1, &stream.vao);
    glBindVertexArray(stream.vao);
    glGenBuffers(1, &stream.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
    stream.capacity = 0;
    if (is2d) {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, uv));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), (void*)offsetof(Vertex2D, color));
    } else {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, position));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, color));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), (void*)offsetof(ColorVertex, uv));
    }
    glBindVertexArray(0);
}

// After a change of size the same three objects are reused with new storage. The early return
// binds nothing, so DrawFrame has to bind the framebuffer itself.
void EnsureTarget(int w, int h) {
    State& s = S();
    if (s.fbo && s.fbWidth == w && s.fbHeight == h) return;
    if (!s.fbo) {
        glGenFramebuffers(1, &s.fbo);
        glGenRenderbuffers(1, &s.colorRb);
        glGenRenderbuffers(1, &s.depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, s.colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depthRb);
    s.fbWidth = w;
    s.fbHeight = h;
}

void Uniform(GLint at, const Color& c, bool rgb = false) {
    if (rgb) glUniform3f(at, c.r, c.g, c.b);
    else glUniform4f(at, c.r, c.g, c.b, c.a);
}

// Fills a stream buffer with `bytes` from `data` and leaves it bound: the storage is replaced
// only when it is too small (doubling), otherwise overwritten in place.
void Upload(Stream& stream, const void* data, size_t bytes) {
    glBindVertexArray(stream.vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vbo);
    // With 1000 bytes of storage, a need of 1200 gives 2000, while a need of 5000 gives 5000. The
    // first upload starts from 0 and gets exactly its own size.
    if (bytes > stream.capacity) {
        stream.capacity = std::max(bytes, stream.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(stream.capacity), nullptr, GL_STREAM_DRAW);
        ++S().stats.bufferGrowths;
    }
    // Two uploads to one stream in a frame, such as lines then particles, both start at byte 0. GL
    // carries commands out in order, so the earlier draw still uses its own data.
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

// Draws in list order and expects the mesh program in use. `bound` must describe the real GL
// state, so nothing between two calls sharing it may change the vertex array, the texture, the
// front face or the material's uniforms.
void DrawMeshes(const std::vector<MeshDraw>& draws, Bound& bound) {
    State& s = S();
    const MeshProgram& p = s.mesh;
    for (const MeshDraw& d : draws) {
        if (d.mesh->indices.empty()) continue;
        const GLuint vao = VaoOf(*d.mesh);
        if (!bound.any || vao != bound.vao) {
            glBindVertexArray(vao);
            bound.vao = vao;
            ++s.stats.meshBinds;
        }
        glUniformMatrix4fv(p.model, 1, GL_FALSE, &d.model[0][0]);
        glm::mat3 linear(d.model);
        // The inverse transpose keeps normals at right angles to stretched surfaces: a scale of
        // (2, 1, 1) gives (0.5, 1, 1). The fragment shader restores the length.
        glm::mat3 normalMat = glm::transpose(glm::inverse(linear));
        const GLenum front = glm::determinant(linear) < 0 ? GL_CW : GL_CCW;  // a mirrored node turns its faces
        if (!bound.any || front != bound.frontFace) {
            glFrontFace(front);
            bound.frontFace = front;
        }
        glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, &normalMat[0][0]);
        // Materials are compared by address, so equal copies count as a change. Two materials in a
        // row that share a texture still bind it only once.
        if (!bound.any || d.material != bound.material) {
            Uniform(p.color, d.material->color());
            Uniform(p.emission, d.material->emission(), true);
            const GLuint texture = TextureOf(d.material->mainTexture());
            if (!bound.any || texture != bound.texture) {
                glBindTexture(GL_TEXTURE_2D, texture);
                bound.texture = texture;
                ++s.stats.textureBinds;
            }
            bound.material = d.material;
            ++s.stats.materialChanges;
        }
        bound.any = true;
        glDrawElements(GL_TRIANGLES, GLsizei(d.mesh->indices.size()), GL_UNSIGNED_INT, nullptr);
        ++s.stats.drawCalls;
    }
}

void DrawColored(const VertexList<ColorVertex>& verts, bool disc) {
    if (verts.empty()) return;
    State& s = S();
    glUniform1i(s.color.disc, disc ? 1 : 0);
    Upload(s.colorStream, verts.data(), verts.size() * sizeof(ColorVertex));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    ++s.stats.drawCalls;
}

// The sky: the horizon colour up to the horizon, then a fade to the sky colour at the top.
void DrawSky(Color top, const Color& horizon, float horizonY, int w, int h) {
    State& s = S();
    // The horizon's alpha is its strength: 0.25 moves the lower colour a quarter of the way from
    // top to horizon.
    Color low = Lerp(top, horizon, horizon.a);
    low.a = top.a = 1;
    const float W = float(w), H = float(h), y = horizonY;
    // Two quads of two triangles each: one flat colour from 0 to y, then a fade from y to H. On a
    // screen 720 high with the horizon at 300, the fade covers 300 to 720.
    const Vertex2D v[12] = {{{0, 0}, {0, 0}, low}, {{W, 0}, {0, 0}, low},   {{W, y}, {0, 0}, low},
                            {{0, 0}, {0, 0}, low}, {{W, y}, {0, 0}, low},   {{0, y}, {0, 0}, low},
                            {{0, y}, {0, 0}, low}, {{W, y}, {0, 0}, low},   {{W, H}, {0, 0}, top},
                            {{0, y}, {0, 0}, low}, {{W, H}, {0, 0}, top},   {{0, H}, {0, 0}, top}};
    // With the depth test off GL writes no depth either, so the sky leaves the cleared depth alone
    // and the meshes drawn later cover it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(s.ui.id);
    glUniform2f(s.ui.screen, float(w), float(h));
    glUniform1i(s.ui.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s.white);
    Upload(s.uiStream, v, sizeof v);
    glDrawArrays(GL_TRIANGLES, 0, 12);
    ++s.stats.drawCalls;
}

void DrawPass(const CameraPass& pass, const Lighting& light, int w, int h) {
    State& s = S();
    if (pass.clearColorBuffer) {
        glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (light.skyHorizon.a > 0) DrawSky(pass.clearColor, light.skyHorizon, pass.horizonY, w, h);
    } else {
        // Keeps the picture of the passes before it but drops their depth, so this pass draws over
        // them.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const MeshProgram& p = s.mesh;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, &pass.viewProjection[0][0]);
    glUniform3f(p.sunDir, light.sunDirection.x, light.sunDirection.y, light.sunDirection.z);
    Uniform(p.sunColor, light.sunColor, true);
    Uniform(p.ambient, light.ambient, true);
    glUniform3f(p.camPos, pass.position.x, pass.position.y, pass.position.z);
    glUniform3f(p.fog, light.fogStart, light.fogEnd, light.fog ? 1.0f : 0.0f);
    Uniform(p.fogColor, light.fogColor, true);
    glUniform1i(p.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    Bound bound;
    DrawMeshes(pass.opaque, bound);

    glEnable(GL_BLEND);
    // Colour is mixed by the source's alpha, while alpha itself builds up: 0.5 over 1 gives 0.5 +
    // 1 * 0.5 = 1, so an opaque target stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended things are still hidden by nearer solid ones but do not hide each other, so their
    // look depends on the order of the list.
    glDepthMask(GL_FALSE);
    DrawMeshes(pass.blended, bound);

    glDisable(GL_CULL_FACE);  // ribbons and particles show both sides
    glFrontFace(GL_CCW);
    glUseProgram(s.color.id);
    glUniformMatrix4fv(s.color.viewProj, 1, GL_FALSE, &pass.viewProjection[0][0]);
    DrawColored(pass.lines, false);
    DrawColored(pass.particles, true);
    // glClear obeys the depth mask, so leaving it off would keep the next pass from clearing its
    // depth.
    glDepthMask(GL_TRUE);
}

void DrawOverlay(const Draw2D& d, int w, int h) {
    if (d.vertices.empty()) return;
    State& s = S();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.ui.id);
    glUniform2f(s.ui.screen, float(w), float(h));
    glUniform1i(s.ui.tex, 0);
    glActiveTexture(GL_TEXTURE0);
    Upload(s.uiStream, d.vertices.data(), d.vertices.size() * sizeof(Vertex2D));
    GLuint bound = 0;
    for (const Draw2D::Batch& b : d.batches) {
        const GLuint texture = b.kind == Draw2D::Kind::Solid ? s.white : TextureOf(b.texture);
        if (texture != bound) {
            glBindTexture(GL_TEXTURE_2D, texture);
            bound = texture;
            ++s.stats.textureBinds;
        }
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++s.stats.drawCalls;
    }
}

}  // namespace

bool Gpu::Open(std::string& error) {
    State& s = S();
    if (s.open) return true;
    // Each link runs only if the one before worked, so testing the last id covers all three, and
    // `error` tells of the first failure.
    s.mesh.id = Link(kMeshVs, kMeshFs, error);
    s.color.id = s.mesh.id ? Link(kColorVs, kColorFs, error) : 0;
    s.ui.id = s.color.id ? Link(k2dVs, k2dFs, error) : 0;
    if (!s.ui.id) return false;
    auto& m = s.mesh;
    auto at = [&](GLuint prog, const char* n) { return glGetUniformLocation(prog, n); };
    m.model = at(m.id, "u_model");
    m.viewProj = at(m.id, "u_viewProj");
    m.normalMat = at(m.id, "u_normalMat");
    m.color = at(m.id, "u_color");
    m.emission = at(m.id, "u_emission");
    m.tex = at(m.id, "u_tex");
    m.sunDir = at(m.id, "u_sunDir");
    m.sunColor = at(m.id, "u_sunColor");
    m.ambient = at(m.id, "u_ambient");
    m.camPos = at(m.id, "u_camPos");
    m.fog = at(m.id, "u_fog");
    m.fogColor = at(m.id, "u_fogColor");
    s.color.viewProj = at(s.color.id, "u_viewProj");
    s.color.disc = at(s.color.id, "u_disc");
    s.ui.screen = at(s.ui.id, "u_screen");
    s.ui.tex = at(s.ui.id, "u_tex");
    const uint8_t white[4] = {255, 255, 255, 255};
    s.white = MakeTexture(1, 1, white);
    MakeStream(s.colorStream, false);
    MakeStream(s.uiStream, true);
    // A new number for each opening makes older handles stale: one stamped 1 no longer matches at
    // 2, and its data is uploaded again on next use.
    ++s.epoch;
    s.open = true;
    s.drewFrame = false;
    return true;
}

void Gpu::Close() {
    State& s = S();
    if (!s.open) return;
    // The context's objects go with the context; only forget them here.
    uint32_t epoch = s.epoch;
    s = State{};
    s.epoch = epoch;
}

bool Gpu::IsOpen() { return S().open; }
const Gpu::Stats& Gpu::lastFrameStats() { return S().stats; }
void Gpu::DrawEveryFrame(bool on) { S().everyFrame = on; }
bool Gpu::drawEveryFrame() { return S().everyFrame; }

void Gpu::DrawFrame(const FrameList& frame) {
    State& s = S();
    // A frame skipped here leaves the statistics and the picture of the last drawn frame in place.
    if (!s.open || frame.width <= 0 || frame.height <= 0) return;
    s.stats = {};
    EnsureTarget(frame.width, frame.height);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glViewport(0, 0, frame.width, frame.height);
    glDisable(GL_CULL_FACE);
    // With no camera there is no pass to clear the target, which would otherwise keep the last
    // frame under the overlay.
    if (frame.passCount == 0) {
        glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < frame.passCount; ++i) DrawPass(frame.passes[i], frame.lighting, frame.width, frame.height);
    DrawOverlay(frame.overlay, frame.width, frame.height);
    glBindVertexArray(0);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.drewFrame = true;
}

// Reads the offscreen target, which keeps its picture until the next DrawFrame. Rows come out top
// first, four bytes a pixel. On false the arguments are left alone. The read waits for the GPU to
// finish.
bool Gpu::ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
    State& s = S();
    if (!s.open || !s.drewFrame) return false;
    width = s.fbWidth;
    height = s.fbHeight;
    std::vector<uint8_t> bottomFirst(size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(bottomFirst.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &bottomFirst[size_t(height - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a screenshot is opaque
    return true;
}

// Deletes only under the epoch the handle was made in, since after a reopen the same numbers may
// name other live objects. The handle is cleared either way, so a second call deletes nothing.
void Gpu::ReleaseMesh(GpuHandle& h) {
    if (S().open && h.epoch == S().epoch && h.a) {
        glDeleteVertexArrays(1, &h.a);
        glDeleteBuffers(1, &h.b);
        glDeleteBuffers(1, &h.c);
    }
    h = {};
}

void Gpu::ReleaseTexture(GpuHandle& h) {
    if (S().open && h.epoch == S().epoch && h.a) glDeleteTextures(1, &h.a);
    h = {};
}

}  // namespace engine
