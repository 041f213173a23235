#pragma once
// The GL ES 3 side of rendering. The display opens it once its context is current and closes it
// before the context goes; while it is closed nothing is drawn, but frames are still built.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

struct FrameList;

class Gpu {
public:
    /// Compiles the shaders and makes the shared buffers in the current context.
    static bool Open(std::string& error);
    /// Frees everything made in the context; meshes and textures upload again on the next Open.
    static void Close();
    static bool IsOpen();
    /// A window draws every frame; an offscreen surface only when a screenshot asks for one
    /// (RenderSystem::DrawNow), which keeps long headless runs with --screenshot fast.
    static void DrawEveryFrame(bool on);
    static bool drawEveryFrame();
    /// Draws a built frame into the frame target (the size of the frame) and copies it to the
    /// context's default framebuffer.
    static void DrawFrame(const FrameList& frame);
    /// The last drawn frame as RGBA rows from the top; false before the first frame.
    static bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba);

    /// What the last DrawFrame asked of GL.
    struct Stats {
        int drawCalls = 0;        // glDraw* calls: meshes, ribbons, particles, sky, interface
        int meshBinds = 0;        // vertex arrays bound for meshes
        int materialChanges = 0;  // mesh draws that needed another colour or texture
        int textureBinds = 0;
        int bufferGrowths = 0;    // stream buffers that needed more storage (none once warm)
    };
    static const Stats& lastFrameStats();

    /// Buffers of a mesh or texture that is going away (a no-op when closed or made elsewhere).
    static void ReleaseMesh(GpuHandle& h);
    static void ReleaseTexture(GpuHandle& h);
};

}  // namespace engine
