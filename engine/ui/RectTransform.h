#pragma once
// Interface rectangles. A RectTransform sits beside an object's Transform under a Canvas; each
// frame the layout places the Transform so that an interface object's world position is its
// pivot's place on the screen, in pixels from the bottom-left (z stays as set). Moving the
// Transform directly is kept: the layout reads it back as a new anchored position.
#include "engine/core/GameObject.h"

namespace engine {

void RegisterUiTypes();
class UiSystem;

class RectTransform : public Component {
public:
    /// Anchors are fractions of the parent's rectangle (0,0 lower left, 1,1 upper right).
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    /// The point of this rectangle that sits at its position, as fractions of its size.
    Vector2 pivot{0.5f, 0.5f};
    /// Size beyond what the anchors span, in the parent's units (canvas units under a canvas).
    Vector2 sizeDelta{100, 100};

    /// The pivot's offset from the anchors' reference point, in the parent's units.
    Vector2 anchoredPosition() const;
    void anchoredPosition(const Vector2& p);
    /// Width and height in local units, from the last layout.
    Vector2 size() const { return size_; }
    /// The rectangle's corners on the screen (lower left, lower right, upper right, upper left).
    void GetScreenCorners(Vector2 out[4]) const;
    /// The rectangle's centre on the screen, in pixels.
    Vector2 ScreenCenter() const;
    /// True when the screen point lies inside the rectangle (any rotation or scale).
    bool Contains(const Vector2& screenPoint) const;

    /// Lays out at once, so code that moves the element before the next frame keeps its move.
    void OnEnable() override;

private:
    friend void RegisterUiTypes();
    friend class UiSystem;
    /// Places this node inside a parent rectangle of `parentSize` with its pivot at `parentPivot`.
    void Layout(const Vector2& parentSize, const Vector2& parentPivot);

    /// Where the anchors put the pivot, relative to the parent's pivot (the last layout's parent).
    Vector2 AnchorRef() const;
    /// True when the Transform was moved since the layout (or the setter) last placed it.
    bool MovedDirectly() const;
    void Place(const Vector2& anchorRef);

    Vector2 anchoredPosition_{0, 0};
    Vector2 size_{100, 100};
    Vector2 parentSize_{0, 0}, parentPivot_{0.5f, 0.5f};
    Vector2 placedAt_{0, 0};  // the local x, y the layout last wrote
    bool laidOut_ = false;
};

}  // namespace engine
