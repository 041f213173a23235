#pragma once
// Fills a line renderer with the world positions of a list of scene nodes.
#include <vector>

#include "engine/render/LineRenderer.h"

namespace game {

using namespace engine;

class LineDrawer {
public:
    /// Point i is the world position of node i. Without a line renderer a new scene object with one
    /// is made and drawn into; that renderer is returned.
    static LineRenderer* DrawLine(LineRenderer* lineRenderer, const std::vector<Ref<Transform>>& lineTrasforms);
};

}  // namespace game
