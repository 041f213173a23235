#pragma once
// The screen interface's roots. A Canvas covers the screen and scales its contents from a
// reference resolution; its children (each with a RectTransform) draw in hierarchy order, later
// siblings on top. A CanvasGroup fades and unblocks a whole panel.
#include "engine/core/GameObject.h"

namespace engine {

class Canvas : public Component {
public:
    /// The layout's design size in canvas units; usually 1080 x 1920.
    Vector2 referenceResolution{1080, 1920};
    /// 0 scales by the screen's width, 1 by its height, in between a blend of the two (log scale).
    float matchWidthOrHeight = 0;
    /// Canvases draw in increasing order; the higher one is on top for presses too.
    int sortingOrder = 0;

    /// Screen pixels per canvas unit at this screen size.
    float ScaleFactor(int screenWidth, int screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;
};

class CanvasGroup : public Component {
public:
    float alpha = 1;            // multiplies the alpha of everything below
    bool interactable = true;   // false: handlers below get no presses
    bool blocksRaycasts = true; // false: nothing below is hit by presses
};

}  // namespace engine
