#pragma once
// The perspective camera. It looks along its node's +z; the screen is the whole window (or the
// offscreen surface), in pixels from the bottom-left.
#include "engine/core/GameObject.h"

namespace engine {

void RegisterRenderTypes();

class Camera : public Component {
public:
    /// The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();

    /// Vertical field of view in degrees; usually 60.
    float fieldOfView() const { return fieldOfView_; }
    void fieldOfView(float degrees) { fieldOfView_ = degrees; }
    /// World units; usually 0.3 and 1000.
    float nearClipPlane() const { return near_; }
    void nearClipPlane(float d) { near_ = d; }
    float farClipPlane() const { return far_; }
    void farClipPlane(float d) { far_ = d; }
    /// The sky: what the frame is cleared to before anything is drawn.
    const Color& backgroundColor() const { return background_; }
    void backgroundColor(const Color& c) { background_ = c; }
    /// Cameras draw in increasing depth; later ones draw over earlier ones (clearing depth only).
    float depth() const { return depth_; }
    LayerMask cullingMask() const { return cullingMask_; }
    void cullingMask(LayerMask m) { cullingMask_ = m; }

    /// Screen size in pixels (follows the window).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    /// The ray from the near plane through a screen point (pixels; z ignored).
    Ray ScreenPointToRay(const Vector3& screenPoint) const;
    /// Pixels from the bottom-left; z is the distance in front of the camera (negative behind).
    Vector3 WorldToScreenPoint(const Vector3& worldPoint) const;
    /// A screen point (pixels) at z world units in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screenPoint) const;

    /// World to camera space (left-handed, +z forward) and camera space to clip space.
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend void RegisterRenderTypes();
    float fieldOfView_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    Color background_{0.49f, 0.71f, 0.92f, 1};
    float depth_ = 0;
    LayerMask cullingMask_ = LayerMask::Everything();
};

}  // namespace engine
