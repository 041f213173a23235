/*
 * Connects the interface to the rest of the engine. It describes the component types, their fields
 * and their enums to the registry by name, and gives the renderer the function that adds the
 * interface's quads. RegisterUiTypes is a friend of the classes whose private fields it binds, so
 * those bindings bypass the setters.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Registry.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ColorOnPress.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// Looks the system up on each call, so it follows the current world, and adds nothing when that
// world has no UiSystem.
void BuildOverlay(Draw2D& out, int width, int height) {
    if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->BuildOverlay(out, width, height);
}

}  // namespace

void RegisterUiTypes() {
    RenderSystem::SetOverlayBuilder(BuildOverlay);

    // anchoredPosition is bound to the stored field, so loading it moves nothing until a layout
    // places the Transform. The pivot may lie outside the rectangle: an x of 2 puts it one full
    // width past the right edge.
    Types::Add<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin, Range::Between(0, 1))
        .Field("anchorMax", &RectTransform::anchorMax, Range::Between(0, 1))
        .Field("pivot", &RectTransform::pivot, Range::Between(-10, 10))
        .Field("sizeDelta", &RectTransform::sizeDelta, Range::Between(-1e5, 1e5))
        .Field("anchoredPosition", &RectTransform::anchoredPosition_, Range::Between(-1e5, 1e5));
    // These ranges agree with ScaleFactor, which floors the reference size at 1 and clamps the
    // match to 0 to 1.
    Types::Add<Canvas>("Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution, Range::Between(1, 1e5))
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, Range::Between(0, 1))
        .Field("sortingOrder", &Canvas::sortingOrder, Range::Between(-32768, 32767));
    Types::Add<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha, Range::Between(0, 1))
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);

    // The shared fields are listed once here; Image and Text refer to them through Base<Graphic>.
    Types::Add<Graphic>("Graphic").Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
    Types::Add<Image>("Image").Base<Graphic>().Field("sprite", &Image::sprite_);
    // Names are tied to enumerators, not numbers, but the enum's order still matters to
    // Text::DrawRun, which derives column and row from the value.
    Types::AddEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                              {"UpperCenter", TextAnchor::UpperCenter},
                                              {"UpperRight", TextAnchor::UpperRight},
                                              {"MiddleLeft", TextAnchor::MiddleLeft},
                                              {"MiddleCenter", TextAnchor::MiddleCenter},
                                              {"MiddleRight", TextAnchor::MiddleRight},
                                              {"LowerLeft", TextAnchor::LowerLeft},
                                              {"LowerCenter", TextAnchor::LowerCenter},
                                              {"LowerRight", TextAnchor::LowerRight}});
    Types::AddEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}});
    // A lineSpacing of 0 is accepted and puts all lines on one baseline.
    Types::Add<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize, Range::Between(1, 1000))
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing, Range::Between(0, 100))
        .Field("outline", &Text::outline)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth, Range::Between(0, 100))
        .Field("shadow", &Text::shadow)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset, Range::Between(-1000, 1000));

    // The click count is not a field here, so a new component starts at 0, matching the
    // normalColor that Awake shows.
    Types::Add<ColorOnPress>("ColorOnPress")
        .Field("normalColor", &ColorOnPress::normalColor)
        .Field("pressedColor", &ColorOnPress::pressedColor)
        .Field("clickedColor", &ColorOnPress::clickedColor)
        .Field("onClick", &ColorOnPress::onClick);
}

}  // namespace engine
