#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
Color Times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// `v` without its part along `axis` (unit), normalised; zero when nothing is left.
Vector3 Flattened(const Vector3& v, const Vector3& axis) { return Normalize(v - axis * Dot(v, axis)); }

// The direction across the line at a point, parallel to the screen. Across the line of sight it is
// at right angles to the line as seen; flattened onto the screen's plane both edges keep the
// point's depth, so the perspective cannot widen one edge's side (the edge nearer the eye would
// be drawn wider and wider as the point comes close). A line seen end-on keeps the last
// direction, or the screen's right.
Vector3 Across(const Vector3& tangent, const Vector3& sight, const Vector3& forward, const Vector3& last) {
    Vector3 side = Flattened(Cross(tangent, sight), forward);
    if (side != Vector3(0)) return side;
    side = Flattened(last, forward);
    if (side != Vector3(0)) return side;
    side = Flattened(Cross(kUp, forward), forward);
    return side != Vector3(0) ? side : Flattened(kRight, forward);
}
}  // namespace

void LineRenderer::AppendRibbon(const Vector3& eye, const Vector3& viewForward, VertexList<ColorVertex>& out) const {
    const size_t n = positions_.size();
    if (n < 2) return;
    const Matrix4x4 toWorld = useWorldSpace ? Matrix4x4(1.0f) : transform()->localToWorldMatrix();
    const Color tint = sharedMaterial ? sharedMaterial->color() : Color::White();
    auto world = [&](size_t i) { return useWorldSpace ? positions_[i] : MultiplyPoint(toWorld, positions_[i]); };

    ColorVertex* o = out.Append((n - 1) * 6);
    Vector3 side{0, 0, 0};
    Vector3 prevL{}, prevR{};
    Color prevColor{};
    // Each point is taken to the world once: the one before, this one and the next roll along.
    Vector3 before = world(0), p = before;
    for (size_t i = 0; i < n; ++i) {
        const Vector3 next = i + 1 < n ? world(i + 1) : p;
        const Vector3 tangent = next - before;
        side = Across(tangent, eye - p, viewForward, side);
        const float t = float(i) / float(n - 1);
        const float half = LerpUnclamped(startWidth, endWidth, t) * widthMultiplier * 0.5f;
        const Color c = Times(Lerp(startColor, endColor, t), tint);
        const Vector3 l = p - side * half, r = p + side * half;
        if (i > 0) {
            *o++ = {prevL, prevColor, {0, 0}};
            *o++ = {prevR, prevColor, {0, 0}};
            *o++ = {r, c, {0, 0}};
            *o++ = {prevL, prevColor, {0, 0}};
            *o++ = {r, c, {0, 0}};
            *o++ = {l, c, {0, 0}};
        }
        prevL = l;
        prevR = r;
        prevColor = c;
        before = p;
        p = next;
    }
}

void LineRenderer::positionCount(int n) {
    n = std::max(0, n);
    // Lines that grow point by point (a rope paying out) reach their length without a new
    // buffer every few points.
    if (positions_.capacity() < kReservedPoints && static_cast<size_t>(n) > positions_.capacity())
        positions_.reserve(kReservedPoints);
    Vector3 fill = positions_.empty() ? Vector3(0) : positions_.back();
    positions_.resize(size_t(n), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside 0.." +
                   std::to_string(positionCount() - 1) + " on " + gameObject()->name() + "; set positionCount first");
        return;
    }
    positions_[size_t(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0);
    return positions_[size_t(index)];
}

void LineRenderer::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void LineRenderer::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace engine
