#pragma once
// A small button for demo scenes: its image takes `pressedColor` while held, and each click
// switches it between `normalColor` and `clickedColor` and calls `onClick`.
#include "engine/core/ActionList.h"
#include "engine/core/GameObject.h"

namespace engine {

class ColorOnPress : public Component {
public:
    Color normalColor{0.3f, 0.75f, 0.35f, 1};
    Color pressedColor{0.2f, 0.5f, 0.25f, 1};
    Color clickedColor{0.9f, 0.3f, 0.3f, 1};
    ActionList onClick;
    /// Clicks received so far.
    int clicks() const { return clicks_; }

    void Awake() override;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

private:
    void Show(const Color& c);
    int clicks_ = 0;
};

}  // namespace engine
