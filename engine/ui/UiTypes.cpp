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

void BuildOverlay(Draw2D& out, int width, int height) {
    if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->BuildOverlay(out, width, height);
}

}  // namespace

void RegisterUiTypes() {
    RenderSystem::SetOverlayBuilder(BuildOverlay);

    Types::Add<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
    Types::Add<Canvas>("Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortingOrder", &Canvas::sortingOrder);
    Types::Add<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);

    Types::Add<Graphic>("Graphic").Field("color", &Graphic::color_).Field("raycastTarget", &Graphic::raycastTarget_);
    Types::Add<Image>("Image").Base<Graphic>().Field("sprite", &Image::sprite_);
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
    Types::Add<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize)
        .Field("fontStyle", &Text::fontStyle)
        .Field("alignment", &Text::alignment)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("outline", &Text::outline)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("shadow", &Text::shadow)
        .Field("shadowColor", &Text::shadowColor)
        .Field("shadowOffset", &Text::shadowOffset);

    Types::Add<ColorOnPress>("ColorOnPress")
        .Field("normalColor", &ColorOnPress::normalColor)
        .Field("pressedColor", &ColorOnPress::pressedColor)
        .Field("clickedColor", &ColorOnPress::clickedColor)
        .Field("onClick", &ColorOnPress::onClick);
}

}  // namespace engine
