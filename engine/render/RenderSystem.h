#pragma once
// The frame's render phase: every enabled camera in depth order, then the interface overlay.
// The frame is first built as lists (FrameList); it is drawn only when the GL side is open.
#include <algorithm>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FrameList.h"

namespace engine {

class Camera;
class Renderer;
class LineRenderer;
class ParticleSystem;
class Light;
class RenderSettings;
class StaticBatch;

class RenderSystem : public WorldSystem {
public:
    /// Fills the interface's part of a frame (set by the interface module).
    using OverlayBuilder = void (*)(Draw2D& out, int width, int height);
    static void SetOverlayBuilder(OverlayBuilder b);

    /// Builds the frame at this screen size: passes, lighting, overlay.
    void BuildFrame(FrameList& out, int width, int height);
    /// Builds the frame at the screen's size and draws it when the GL side is open and draws
    /// every frame.
    void Render() override;
    /// Builds and draws the frame as the world stands now (screenshots); false without GL.
    bool DrawNow();
    int Order() const override { return 100; }
    /// The frame the last Render built.
    const FrameList& lastFrame() const { return frame_; }

    // Live components register while enabled and active.
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r) { renderers_.push_back(r); }
    void Remove(Renderer* r) { Erase(renderers_, r); }
    void Add(LineRenderer* l) { lines_.push_back(l); }
    void Remove(LineRenderer* l) { Erase(lines_, l); }
    void Add(ParticleSystem* p) { particles_.push_back(p); }
    void Remove(ParticleSystem* p) { Erase(particles_, p); }
    void Add(Light* l) { lights_.push_back(l); }
    void Remove(Light* l) { Erase(lights_, l); }
    void Add(RenderSettings* s) { settings_.push_back(s); }
    void Remove(RenderSettings* s) { Erase(settings_, s); }
    void Add(StaticBatch* b) { batches_.push_back(b); }
    void Remove(StaticBatch* b) { Erase(batches_, b); }
    /// Enabled cameras in draw order (depth, then enabling order).
    const std::vector<Camera*>& cameras() const { return cameras_; }

private:
    template <class T>
    static void Erase(std::vector<T*>& v, T* x) {
        auto it = std::find(v.begin(), v.end(), x);
        if (it != v.end()) v.erase(it);  // keeps the order: drawing follows it
    }
    void BuildPass(const Camera& camera, CameraPass& pass);

    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<StaticBatch*> batches_;
    FrameList frame_;
};

}  // namespace engine
