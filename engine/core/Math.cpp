/*
 * Converts quaternions to Euler angles, builds rotations from directions, blends them and composes
 * transform matrices. Directions too short to normalise give the identity. LookRotation falls back
 * on FromToRotation, and RotateTowards steps through Slerp, which hands nearly equal rotations to
 * Lerp.
 */
#include "engine/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Vector3 EulerAngles(const Quaternion& qIn) {
    // q = qy * qx * qz; decompose the rotation matrix in that order.
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    float sx = -m[2][1];              // row 1, col 2 = -sin(x)
    // Rounding can push the entry just past 1, where asin returns NaN.
    sx = Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // gimbal lock: fold z into y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // Adding 360 to a tiny negative such as -0.00001 rounds to 360 itself; this keeps the
        // range half-open.
        if (deg >= 360.0f - 1e-4f) deg = 0.0f;
        return deg;
    };
    return {wrap(x * Rad2Deg), wrap(y * Rad2Deg), wrap(z * Rad2Deg)};
}

Quaternion FromToRotation(const Vector3& fromIn, const Vector3& toIn) {
    Vector3 from = Normalize(fromIn), to = Normalize(toIn);
    if (glm::length2(from) == 0 || glm::length2(to) == 0) return kIdentity;
    float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f) return kIdentity;
    // Opposite directions have no usable cross product, so any perpendicular axis serves for the
    // half turn; kUp steps in when from lies along x.
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(kRight, from);
        if (glm::length2(axis) < 1e-6f) axis = glm::cross(kUp, from);
        return glm::angleAxis(kPi, glm::normalize(axis));
    }
    Vector3 axis = glm::cross(from, to);
    // Normalising (1 + cos, axis * sin) halves the angle: at 90 degrees, (1, axis) becomes (0.707,
    // 0.707 * axis).
    Quaternion q(1.0f + d, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 f = Normalize(forwardIn);
    if (glm::length2(f) == 0) return kIdentity;
    Vector3 r = glm::cross(upIn, f);
    // With up parallel to forward there is no right axis to derive.
    if (glm::length2(r) < 1e-12f) return FromToRotation(kForward, f);
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: x, y, z axes
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Clamp01(t);
    Quaternion b = glm::dot(a, bIn) < 0 ? -bIn : bIn;
    Quaternion r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    float len = glm::length(r);
    return len > 0 ? r / len : kIdentity;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
    t = Clamp01(t);
    Quaternion b = glm::dot(a, bIn) < 0 ? -bIn : bIn;
    float d = Clamp(glm::dot(a, b), -1.0f, 1.0f);
    // Here sin(theta) gets too small to divide by.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return glm::normalize(Quaternion(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb));
}

Quaternion RotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees) {
    float angle = Angle(a, b);
    // Avoids dividing by zero below. With 90 degrees to go and 30 allowed, t is 1/3.
    if (angle == 0.0f) return b;
    return Slerp(a, b, std::min(1.0f, maxDegrees / angle));
}

Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    Matrix4x4 m = glm::mat4_cast(r);
    // Scaling the columns gives rotation * scale: a point is scaled, then rotated, then moved.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(t, 1.0f);
    return m;
}

}  // namespace engine
