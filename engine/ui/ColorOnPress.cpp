/*
 * Recolours the Image on its own object from the pointer callbacks, the parity of the click count
 * choosing the resting colour.
 */
#include "engine/ui/ColorOnPress.h"

#include "engine/ui/Graphic.h"

namespace engine {

void ColorOnPress::Show(const Color& c) {
    if (auto* image = GetComponent<Image>()) image->color(c);
}

void ColorOnPress::Awake() { Show(normalColor); }
void ColorOnPress::OnPointerDown(const PointerEventData&) { Show(pressedColor); }
void ColorOnPress::OnPointerUp(const PointerEventData&) { Show(clicks_ % 2 ? clickedColor : normalColor); }

void ColorOnPress::OnPointerClick(const PointerEventData&) {
    // Counted before Invoke, so onClick handlers read the new total.
    ++clicks_;
    Show(clicks_ % 2 ? clickedColor : normalColor);
    onClick.Invoke();
}

}  // namespace engine
