/*
 * Works out where a rectangle sits from its parent's size and pivot, and writes that to the
 * Transform's local x and y. placedAt_ keeps what was written, so a later difference means the
 * Transform was moved directly, and Layout turns that move into anchoredPosition_ before placing
 * again. Corners and hit tests use size_, so they are as fresh as the last layout.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Vector2 RectTransform::AnchorRef() const {
    Vector2 parentMin = -parentPivot_ * parentSize_;
    // For a parent 200 wide with pivot 0.5, anchors 0 and 1 and own pivot 0.25, x is -100 + 200 *
    // 0.25 = -50.
    return parentMin + parentSize_ * (anchorMin + (anchorMax - anchorMin) * pivot);
}

bool RectTransform::MovedDirectly() const {
    const Vector3& local = transform()->localPosition();
    return laidOut_ && (local.x != placedAt_.x || local.y != placedAt_.y);
}

void RectTransform::Place(const Vector2& anchorRef) {
    Vector3 local = transform()->localPosition();
    placedAt_ = anchorRef + anchoredPosition_;
    transform()->localPosition({placedAt_.x, placedAt_.y, local.z});
}

Vector2 RectTransform::anchoredPosition() const {
    if (MovedDirectly()) return Vector2(transform()->localPosition()) - AnchorRef();
    return anchoredPosition_;
}

void RectTransform::anchoredPosition(const Vector2& p) {
    anchoredPosition_ = p;
    if (laidOut_) Place(AnchorRef());
}

void RectTransform::Layout(const Vector2& parentSize, const Vector2& parentPivot) {
    // A direct move counts against the parent it was made in; anchor changes keep the position.
    anchoredPosition_ = anchoredPosition();
    // Replaced only now, because the read above needs the old parent's values.
    parentSize_ = parentSize;
    parentPivot_ = parentPivot;
    size_ = parentSize * (anchorMax - anchorMin) + sizeDelta;
    Place(AnchorRef());
    laidOut_ = true;
}

void RectTransform::OnEnable() {
    if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->Layout(Input::screenWidth(), Input::screenHeight());
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
    Matrix4x4 m = transform()->localToWorldMatrix();
    Vector2 lo = -pivot * size_, hi = lo + size_;
    Vector3 local[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
    for (int i = 0; i < 4; ++i) out[i] = Vector2(MultiplyPoint(m, local[i]));
}

Vector2 RectTransform::ScreenCenter() const {
    Vector2 lo = -pivot * size_;
    return Vector2(transform()->TransformPoint({lo.x + size_.x * 0.5f, lo.y + size_.y * 0.5f, 0}));
}

bool RectTransform::Contains(const Vector2& p) const {
    // Inside a convex quad: on the same side of all four edges.
    Vector2 c[4];
    GetScreenCorners(c);
    float sign = 0;
    for (int i = 0; i < 4; ++i) {
        Vector2 e = c[(i + 1) % 4] - c[i], d = p - c[i];
        float cross = e.x * d.y - e.y * d.x;
        // Too close to the edge's line to have a side, so this edge does not vote.
        if (std::fabs(cross) < 1e-6f) continue;
        if (sign == 0) sign = cross;
        else if ((cross > 0) != (sign > 0)) return false;
    }
    // The sign stays 0 when no edge voted, as for a rectangle shrunk to a point; then only its
    // first corner counts as inside.
    return sign != 0 || (p == c[0]);
}

}  // namespace engine
