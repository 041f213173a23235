#include "game/frame/LineDrawer.h"

namespace game {

LineRenderer* LineDrawer::DrawLine(LineRenderer* lineRenderer, const std::vector<Ref<Transform>>& lineTrasforms) {
    if (!lineRenderer) lineRenderer = GameObject::Create("Line")->AddComponent<LineRenderer>();
    lineRenderer->positionCount(0);
    lineRenderer->positionCount(static_cast<int>(lineTrasforms.size()));
    for (size_t i = 0; i < lineTrasforms.size(); ++i) {
        // A node destroyed since the list was made keeps its point at the origin.
        Vector3 p = lineTrasforms[i] ? lineTrasforms[i]->position() : Vector3(0.0f);
        lineRenderer->SetPosition(static_cast<int>(i), p);
    }
    return lineRenderer;
}

}  // namespace game
