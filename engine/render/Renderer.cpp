#include "engine/render/Renderer.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Renderer::MakeInstances() {
    instances_.resize(slots_.size());
    instanceView_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (!instances_[i]) {
            Material* shared = slots_[i].get();
            instances_[i] = shared ? Material::InstanceOf(*shared) : std::make_unique<Material>();
        }
        instanceView_[i] = instances_[i].get();
    }
}

Material* Renderer::material() {
    if (slots_.empty()) slots_.resize(1);
    MakeInstances();
    return instanceView_[0];
}

const std::vector<Material*>& Renderer::materials() {
    MakeInstances();
    return instanceView_;
}

void Renderer::sharedMaterial(Material* m) {
    if (slots_.empty()) slots_.resize(1);
    slots_[0] = m;
    if (!instances_.empty()) instances_[0].reset();
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (auto& s : slots_) out.push_back(s.get());
    return out;
}

void Renderer::sharedMaterials(const std::vector<Material*>& ms) {
    slots_.assign(ms.begin(), ms.end());
    instances_.clear();
    instanceView_.clear();
}

const Material* Renderer::DrawMaterial(int slot) const {
    if (slot < 0 || slot >= int(slots_.size())) return nullptr;
    if (slot < int(instances_.size()) && instances_[slot]) return instances_[slot].get();
    return slots_[slot].get();
}

void Renderer::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void Renderer::OnDisable() {
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}
Renderer::~Renderer() = default;

}  // namespace engine
