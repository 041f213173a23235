/*
 * Walks the canvases in sorting order, places their rectangles and gathers a flat list of
 * graphics, each with its inherited fade and whether presses may hit it. Drawing reads the list
 * forwards and hit testing reads it backwards, so what is drawn last is hit first. Layout,
 * BuildOverlay and DispatchInput rebuild the list, while HandlerAt answers from the last one
 * built. The list holds plain pointers, so it must be collected again after code that may have
 * changed the interface.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <exception>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Blending the logarithms gives a weighted geometric mean: ratios 2 and 0.5 with t at 0.5 give 1,
// where a plain average gives 1.25. The floors of 1 keep zero sizes out of the division and the
// logarithm.
float Canvas::ScaleFactor(int w, int h) const {
    float sw = float(std::max(1, w)) / std::max(1.0f, referenceResolution.x);
    float sh = float(std::max(1, h)) / std::max(1.0f, referenceResolution.y);
    float t = Clamp01(matchWidthOrHeight);
    return std::exp(LerpUnclamped(std::log(sw), std::log(sh), t));
}

void Canvas::OnEnable() { World::Current().System<UiSystem>().Add(this); }
void Canvas::OnDisable() {
    if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->Remove(this);
}

void UiSystem::Add(Canvas* c) {
    canvases_.push_back(c);
    // Stable, so canvases with equal sortingOrder stay in the order they were added. The sort runs
    // only here, so a changed sortingOrder counts from the next Add.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Layout(Input::screenWidth(), Input::screenHeight());
}

void UiSystem::Remove(Canvas* c) {
    auto it = std::find(canvases_.begin(), canvases_.end(), c);
    if (it != canvases_.end()) canvases_.erase(it);
}

// Parents come before children because a child's layout needs its parent's new size. A node
// without a RectTransform hands its parent's rectangle on, and an inactive node drops its whole
// subtree.
void UiSystem::Visit(Transform* node, const Vector2& parentSize, const Vector2& parentPivot, float alpha,
                     bool hittable) {
    GameObject* go = node->gameObject();
    if (!go->activeSelf()) return;
    Vector2 size = parentSize, pivot = parentPivot;
    if (auto* rt = go->GetComponent<RectTransform>()) {
        rt->Layout(parentSize, parentPivot);
        size = rt->size();
        pivot = rt->pivot;
    }
    if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled()) {
        // Fades multiply on the way down, so 0.5 inside 0.5 leaves 0.25. Once a group turns hits
        // off, no group below can turn them back on.
        alpha *= group->alpha;
        hittable = hittable && group->blocksRaycasts;
    }
    // Added before the children, so children draw over their parent.
    for (auto& c : go->components())
        if (auto* g = detail::ComponentAs<Graphic>(c.get()); g && g->enabled()) drawn_.push_back({g, alpha, hittable});
    for (Transform* child : node->children()) Visit(child, size, pivot, alpha, hittable);
}

void UiSystem::Collect(int width, int height) {
    drawn_.clear();
    for (Canvas* canvas : canvases_) {
        if (!canvas->isActiveAndEnabled()) continue;
        if (canvas->transform()->parent() && canvas->transform()->parent()->gameObject()->GetComponentInParent<Canvas>())
            continue;  // a nested canvas is laid out as a plain rectangle of its parent
        float s = canvas->ScaleFactor(width, height);
        Transform* t = canvas->transform();
        // The canvas centre goes to the screen centre and the scale turns canvas units into
        // pixels. At 1600 by 900 with a scale of 2, the canvas is 800 by 450 units.
        t->position({width * 0.5f, height * 0.5f, 0});
        t->rotation(kIdentity);
        t->localScale({s, s, 1});
        Vector2 size{width / s, height / s};
        if (auto* rt = canvas->GetComponent<RectTransform>()) {
            rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
            rt->sizeDelta = size;
            rt->anchoredPosition({0, 0});
            rt->size_ = size;
            // Keeps MovedDirectly false for the canvas itself, whose pixel position set above must
            // not be read back as an anchored position.
            rt->laidOut_ = false;
        }
        Vector2 pivot{0.5f, 0.5f};
        GameObject* go = canvas->gameObject();
        float alpha = 1;
        bool hittable = true;
        // The canvas's own group and graphics are handled here, since Visit starts at its
        // children.
        if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled()) {
            alpha = group->alpha;
            hittable = group->blocksRaycasts;
        }
        for (auto& c : go->components())
            if (auto* g = detail::ComponentAs<Graphic>(c.get()); g && g->enabled()) drawn_.push_back({g, alpha, hittable});
        for (Transform* child : t->children()) Visit(child, size, pivot, alpha, hittable);
    }
}

void UiSystem::Layout(int width, int height) { Collect(width, height); }

void UiSystem::BuildOverlay(Draw2D& out, int width, int height) {
    Collect(width, height);
    for (const Drawn& d : drawn_) d.graphic->Draw(out, d.alpha);
}

Component* UiSystem::HandlerAt(const Vector2& p) {
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
        Graphic* g = it->graphic;
        if (!it->hittable || !g->raycastTarget()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !rt->Contains(p)) continue;
        for (Transform* t = g->transform(); t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (auto* group = go->GetComponent<CanvasGroup>(); group && group->enabled() && !group->interactable)
                return nullptr;
            for (auto& c : go->components())
                if (c->HandlesPointer() && c->isActiveAndEnabled()) return c.get();
        }
        return nullptr;  // the topmost target swallows the press
    }
    return nullptr;
}

// An exception from a handler ends here as a log line, so the remaining pointer events are still
// delivered.
void UiSystem::Send(Component* c, const char* what, void (Component::*call)(const PointerEventData&),
                    const Vector2& at) {
    PointerEventData data{at};
    try {
        (c->*call)(data);
    } catch (const std::exception& e) {
        Log::Error(c->gameObject()->name() + ": " + what + " failed: " + e.what());
    } catch (...) {
        Log::Error(c->gameObject()->name() + ": " + what + " failed");
    }
}

void UiSystem::DispatchInput() {
    // Every frame, drawn or not: game code reads interface positions (headless runs too).
    Collect(Input::screenWidth(), Input::screenHeight());
    bool first = true;
    for (PointerEvent ev; Input::NextPointerEvent(ev);) {
        // The last event's handlers may have changed the interface.
        if (!first) Collect(Input::screenWidth(), Input::screenHeight());
        first = false;
        if (ev.phase == PointerPhase::Down) {
            Component* target = HandlerAt(ev.position);
            // Stored even when null, so the release after a press on nothing is ignored.
            pressed_ = target;
            if (target) Send(target, "OnPointerDown", &Component::OnPointerDown, ev.position);
        } else if (ev.phase == PointerPhase::Up) {
            Component* target = pressed_.get();
            // Cleared before the handlers run, so the press is over whatever they do.
            pressed_ = nullptr;
            if (!target) continue;
            Send(target, "OnPointerUp", &Component::OnPointerUp, ev.position);
            // A handler may have changed the interface: look again before deciding on the click.
            Collect(Input::screenWidth(), Input::screenHeight());
            // The target is just compared by address, and called again only if the fresh list
            // still leads to it.
            if (HandlerAt(ev.position) == target) Send(target, "OnPointerClick", &Component::OnPointerClick, ev.position);
        }
    }
}

}  // namespace engine
