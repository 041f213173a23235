/*
 * Signs lights and scene settings on and off the world's render system; disabling looks it up with
 * FindSystem and does nothing when none is found.
 */
#include "engine/render/Lighting.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void Light::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}
void RenderSettings::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void RenderSettings::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}

}  // namespace engine
