#pragma once
// Value-type math for a left-handed world: x right, y up, z forward. Angles are degrees in the
// game's vocabulary; radians stay inside these helpers.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // (w, x, y, z); rotates with q * v
using Matrix4x4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

/// A bit set of physics layers 0..31.
struct LayerMask {
    uint32_t value = 0xFFFFFFFFu;
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0u}; }
    static constexpr LayerMask Of(int layer) { return {1u << layer}; }
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = kPi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

inline const Vector3 kRight{1, 0, 0};
inline const Vector3 kUp{0, 1, 0};
inline const Vector3 kForward{0, 0, 1};
inline const Vector3 kZero{0, 0, 0};
inline const Vector3 kOne{1, 1, 1};
inline const Quaternion kIdentity{1, 0, 0, 0};

// --- scalars -------------------------------------------------------------------------------
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
/// Interpolates with t clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
/// Steps c towards t by at most d and lands exactly on t.
inline float MoveTowards(float c, float t, float d) {
    if (std::fabs(t - c) <= d) return t;
    return c + Sign(t - c) * d;
}
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    return length - std::fabs(t - length);
}

// --- vectors -------------------------------------------------------------------------------
inline float Magnitude(const Vector3& v) { return glm::length(v); }
inline float SqrMagnitude(const Vector3& v) { return glm::length2(v); }
inline float Distance(const Vector3& a, const Vector3& b) { return glm::length(b - a); }
inline float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
inline Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
/// Zero for vectors of length 1e-5 or less.
inline Vector3 Normalize(const Vector3& v) {
    float m = glm::length(v);
    return m > kEpsilon ? v / m : Vector3(0);
}
/// Squared distance below 1e-10 counts as equal.
inline bool Equal(const Vector3& a, const Vector3& b) { return glm::length2(a - b) < 1e-10f; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector3 MoveTowards(const Vector3& c, const Vector3& t, float d) {
    Vector3 delta = t - c;
    float m = glm::length(delta);
    if (m <= d || m == 0.0f) return t;
    return c + delta / m * d;
}
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    float s = glm::length2(n);
    return s < 1e-12f ? v : v - n * (glm::dot(v, n) / s);
}
/// Unsigned angle in degrees between two directions.
inline float Angle(const Vector3& a, const Vector3& b) {
    float d = std::sqrt(glm::length2(a) * glm::length2(b));
    if (d < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * Rad2Deg;
}
inline Vector3 ClampMagnitude(const Vector3& v, float max) {
    float m = glm::length(v);
    return m > max && m > 0 ? v / m * max : v;
}

// --- rotations -----------------------------------------------------------------------------
/// Rotation of `degrees` about `axis` (left-handed: positive turns x towards z about y... as glm).
inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * Deg2Rad, Normalize(axis));
}
/// Degrees applied z, then x, then y: q = qy * qx * qz.
inline Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
/// Euler angles in degrees, each in [0, 360), that Euler() turns back into q.
Vector3 EulerAngles(const Quaternion& q);
/// The rotation that turns `from` onto `to` along the shortest arc.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
/// +z along forward, +x along Cross(up, forward); identity for a zero forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
inline float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }
/// |dot| > 1 - 1e-6: q and -q are the same rotation.
inline bool Equal(const Quaternion& a, const Quaternion& b) { return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f; }
/// Angle in degrees between two rotations.
inline float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return Equal(a, b) ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}
/// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
/// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
/// Steps a towards b by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees);
inline Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
inline Quaternion Normalize(const Quaternion& q) { return glm::normalize(q); }

// --- colours -------------------------------------------------------------------------------
inline Color Lerp(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// --- rays ----------------------------------------------------------------------------------
/// A half-line from `origin`; the direction is stored normalised (zero stays zero).
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Normalize(d)) {}
    /// The point `distance` units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// --- matrices ------------------------------------------------------------------------------
Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
inline Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }
inline Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v) { return Vector3(m * Vector4(v, 0.0f)); }

}  // namespace engine
