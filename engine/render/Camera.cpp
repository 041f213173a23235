/*
 * Maps points between window pixels and world space for a perspective view, and builds the
 * matrices for drawing it. Each call works from the node's current pose, the field of view and the
 * window size; nothing is cached, so a moved node or a resized window shows at once. Enabling puts
 * the camera in the render system's list, which main() searches in order.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

Camera* Camera::main() {
    RenderSystem* rs = World::Current().FindSystem<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->cameras())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

// At least 1, so a window of zero size cannot make aspect() or the pixel conversions divide by
// zero.
int Camera::pixelWidth() const { return std::max(1, Input::screenWidth()); }
int Camera::pixelHeight() const { return std::max(1, Input::screenHeight()); }
float Camera::aspect() const { return float(pixelWidth()) / float(pixelHeight()); }

Ray Camera::ScreenPointToRay(const Vector3& screenPoint) const {
    float t = std::tan(fieldOfView_ * 0.5f * Deg2Rad);
    // Pixels to -1..1 across the screen: x 600 of 800 gives 0.5.
    float nx = 2.0f * screenPoint.x / pixelWidth() - 1.0f;
    float ny = 2.0f * screenPoint.y / pixelHeight() - 1.0f;
    Vector3 local{nx * t * aspect(), ny * t, 1.0f};  // on the plane one unit ahead
    Transform* tr = transform();
    Quaternion q = tr->rotation();
    // local has z 1, so scaled by near_ it lies on the near plane.
    return Ray(tr->position() + q * (local * near_), q * local);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& worldPoint) const {
    Transform* tr = transform();
    Vector3 p = Inverse(tr->rotation()) * (worldPoint - tr->position());
    float t = std::tan(fieldOfView_ * 0.5f * Deg2Rad);
    // A point in the camera's own plane has no projection and gives all zeros. Behind the camera
    // the negative z mirrors x and y, so callers need to look at z first.
    if (std::fabs(p.z) < 1e-12f) return {0, 0, 0};
    float nx = p.x / (p.z * t * aspect());
    float ny = p.y / (p.z * t);
    return {(nx + 1) * 0.5f * pixelWidth(), (ny + 1) * 0.5f * pixelHeight(), p.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
    float t = std::tan(fieldOfView_ * 0.5f * Deg2Rad);
    float nx = 2.0f * screenPoint.x / pixelWidth() - 1.0f;
    float ny = 2.0f * screenPoint.y / pixelHeight() - 1.0f;
    Vector3 local{nx * t * aspect() * screenPoint.z, ny * t * screenPoint.z, screenPoint.z};
    return transform()->position() + transform()->rotation() * local;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    Transform* tr = transform();
    return glm::inverse(TRS(tr->position(), tr->rotation(), kOne));
}

Matrix4x4 Camera::projectionMatrix() const {
    return glm::perspectiveLH_NO(fieldOfView_ * Deg2Rad, aspect(), near_, far_);
}

void Camera::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void Camera::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace engine
