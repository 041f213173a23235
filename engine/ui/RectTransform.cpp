#include "engine/ui/RectTransform.h"

namespace engine {

Vector2 RectTransform::anchoredPosition() const {
    if (!laidOut_) return anchoredPosition_;
    return Vector2(transform()->localPosition()) - anchorRef_;
}

void RectTransform::anchoredPosition(const Vector2& p) {
    anchoredPosition_ = p;
    if (!laidOut_) return;
    Vector3 local = transform()->localPosition();
    transform()->localPosition({anchorRef_.x + p.x, anchorRef_.y + p.y, local.z});
}

void RectTransform::Layout(const Vector2& parentSize, const Vector2& parentPivot) {
    if (laidOut_) anchoredPosition_ = Vector2(transform()->localPosition()) - anchorRef_;
    Vector2 parentMin = -parentPivot * parentSize;
    Vector2 anchorAtPivot = anchorMin + (anchorMax - anchorMin) * pivot;
    anchorRef_ = parentMin + parentSize * anchorAtPivot;
    size_ = parentSize * (anchorMax - anchorMin) + sizeDelta;
    Vector3 local = transform()->localPosition();
    transform()->localPosition({anchorRef_.x + anchoredPosition_.x, anchorRef_.y + anchoredPosition_.y, local.z});
    laidOut_ = true;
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
        if (std::fabs(cross) < 1e-6f) continue;
        if (sign == 0) sign = cross;
        else if ((cross > 0) != (sign > 0)) return false;
    }
    return sign != 0 || (p == c[0]);
}

}  // namespace engine
