#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void LineRenderer::positionCount(int n) {
    n = std::max(0, n);
    // Lines that grow point by point (a rope paying out) reach their length without a new
    // buffer every few points.
    if (positions_.capacity() < kReservedPoints && static_cast<size_t>(n) > positions_.capacity())
        positions_.reserve(kReservedPoints);
    Vector3 fill = positions_.empty() ? Vector3(0) : positions_.back();
    positions_.resize(size_t(n), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer.SetPosition: index " + std::to_string(index) + " is outside 0.." +
                   std::to_string(positionCount() - 1) + " on " + gameObject()->name() + "; set positionCount first");
        return;
    }
    positions_[size_t(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3(0);
    return positions_[size_t(index)];
}

void LineRenderer::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void LineRenderer::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace engine
