#pragma once
// The interface's part of the frame: the layout of every canvas, the pointer events of the
// input phase, and the overlay the renderer draws over the cameras.
//
// A press goes to the topmost raycast target under the pointer (drawn last); from there the
// first enabled component that handles presses on that object or up its parents gets it. A
// target without a handler above it swallows the press. The release always goes to the pressed
// handler; the click follows only when the release is over the same handler.
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FrameList.h"

namespace engine {

class Canvas;
class Graphic;

class UiSystem : public WorldSystem {
public:
    void DispatchInput() override;
    int Order() const override { return 50; }

    /// Places every rectangle for this screen size (the frame does it before presses and drawing).
    void Layout(int width, int height);
    /// The interface's quads in drawing order.
    void BuildOverlay(Draw2D& out, int width, int height);
    /// The handler a press at this point would reach; null when none.
    Component* HandlerAt(const Vector2& screenPoint);

    void Add(Canvas* c);
    void Remove(Canvas* c);

private:
    struct Drawn {
        Graphic* graphic;
        float alpha;
        bool hittable;
    };
    void Collect(int width, int height);
    void Visit(Transform* node, const Vector2& parentSize, const Vector2& parentPivot, float alpha, bool hittable);
    void Send(Component* c, const char* what, void (Component::*call)(const PointerEventData&), const Vector2& at);

    std::vector<Canvas*> canvases_;
    std::vector<Drawn> drawn_;  // this frame's graphics in drawing order
    Ref<Component> pressed_;
};

}  // namespace engine
