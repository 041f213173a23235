#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/StaticBatch.h"

namespace engine {
namespace {
// Scratch lists of sharedMaterial and Assign (neither runs inside the other's work), kept for
// their capacity: swapping a renderer's materials back and forth (a caught enemy's highlight)
// allocates nothing once they have grown.
// Room for this many slots is made with the program, so the first swap in play does not grow them.
constexpr size_t kScratchSlots = 16;
template <class T>
std::vector<T> Scratch() {
    std::vector<T> v;
    v.reserve(kScratchSlots);
    return v;
}
std::vector<Material*> gCurrent = Scratch<Material*>(), gOwn = Scratch<Material*>();
std::vector<Ref<Material>> gSlots = Scratch<Ref<Material>>();
std::vector<std::unique_ptr<Material>> gInstances = Scratch<std::unique_ptr<Material>>();
}  // namespace

bool Renderer::hasOwnMaterials() const {
    for (const auto& i : instances_)
        if (i) return true;
    return false;
}

// A batch baked this renderer's looks; any change to them makes the batch merge again.
void Renderer::LeaveBatch() {
    if (StaticBatch* b = batch_.get()) b->MarkDirty();
}

void Renderer::MakeInstances() {
    LeaveBatch();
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
    std::vector<Material*>& current = gCurrent;
    current.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i)
        current[i] = i < instances_.size() && instances_[i] ? instances_[i].get() : slots_[i].get();
    current[0] = m;
    Assign(current);
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (auto& s : slots_) out.push_back(s.get());
    return out;
}

// `ms` may be instanceView_ itself (materials() given straight back): it is read in full before
// anything of this renderer changes.
void Renderer::Assign(const std::vector<Material*>& ms) {
    std::vector<Material*>& own = gOwn;
    own.resize(instances_.size());
    for (size_t j = 0; j < instances_.size(); ++j) own[j] = instances_[j].get();
    std::vector<Ref<Material>>& slots = gSlots;
    slots.assign(ms.begin(), ms.end());
    std::vector<std::unique_ptr<Material>>& instances = gInstances;
    instances.clear();
    instances.resize(ms.size());
    // One of our copies keeps the asset it was made from. A copy given back to its own slot stays
    // there; given to another slot as well, that slot gets a copy of its own, so no two slots
    // ever share one instance.
    for (size_t i = 0; i < ms.size() && i < own.size(); ++i)
        if (ms[i] && ms[i] == own[i]) {
            slots[i] = slots_[i];
            instances[i] = std::move(instances_[i]);
        }
    for (size_t i = 0; i < ms.size(); ++i) {
        if (!ms[i] || instances[i]) continue;
        auto it = std::find(own.begin(), own.end(), ms[i]);
        if (it == own.end()) continue;
        const size_t j = static_cast<size_t>(it - own.begin());
        slots[i] = slots_[j];
        instances[i] = instances_[j] ? std::move(instances_[j]) : Material::InstanceOf(*ms[i]);
    }
    // Copied, not moved in, so that every renderer keeps its own lists' capacity.
    slots_.assign(slots.begin(), slots.end());
    instances_.clear();  // copies not given back die here
    // Slots past the last copy need no entry (every reader takes a missing one for none), so a
    // renderer that never had copies does not grow its list for shared materials.
    size_t copies = instances.size();
    while (copies > 0 && !instances[copies - 1]) --copies;
    instances_.resize(copies);
    for (size_t i = 0; i < copies; ++i) instances_[i] = std::move(instances[i]);
    instances.clear();
    instanceView_.clear();
    LeaveBatch();
}

const Material* Renderer::DrawMaterial(int slot) const {
    if (slot < 0 || slot >= int(slots_.size())) return nullptr;
    if (slot < int(instances_.size()) && instances_[slot]) return instances_[slot].get();
    return slots_[slot].get();
}

void Renderer::OnEnable() { World::Current().System<RenderSystem>().Add(this); }
void Renderer::OnDisable() {
    LeaveBatch();
    if (auto* rs = World::Current().FindSystem<RenderSystem>()) rs->Remove(this);
}
Renderer::~Renderer() = default;

}  // namespace engine
