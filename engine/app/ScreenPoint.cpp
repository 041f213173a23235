#include "engine/app/ScreenPoint.h"

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool ScreenPointOf(const GameObject* object, Vector2& out) {
    if (!object || !object->activeInHierarchy()) return false;
    if (auto* rt = object->GetComponent<RectTransform>(); rt && object->GetComponentInParent<Canvas>()) {
        // Lay out now: a tap scripted for the first frame comes before any frame placed it.
        if (auto* ui = World::Current().FindSystem<UiSystem>()) ui->Layout(Input::screenWidth(), Input::screenHeight());
        out = rt->ScreenCenter();
        return true;
    }
    Camera* camera = Camera::main();
    if (!camera) return false;
    Vector3 p = camera->WorldToScreenPoint(object->transform()->position());
    if (p.z <= 0) return false;
    out = {p.x, p.y};
    return true;
}

}  // namespace engine
