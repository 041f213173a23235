#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a default Ref is null
    std::vector<uint32_t> free;
    uint64_t nextId = 1;
};

// Never destroyed: objects held by other statics may outlive every ordinary static.
SlotTable& Table() {
    static SlotTable* t = new SlotTable();
    return *t;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (t.free.empty()) {
        t.slots.push_back(Slot{});
        slot_ = static_cast<uint32_t>(t.slots.size() - 1);
    } else {
        slot_ = t.free.back();
        t.free.pop_back();
    }
    t.slots[slot_].object = this;
    generation_ = t.slots[slot_].generation;
    id_ = t.nextId++;
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(slot_);
}

namespace detail {

bool SlotAlive(uint32_t slot, uint32_t generation) {
    const SlotTable& t = Table();
    return slot < t.slots.size() && t.slots[slot].generation == generation && t.slots[slot].object;
}

void ThrowDeadReference(const char* typeName) {
    throw DeadReference(std::string("a destroyed object was used through a Ref<") + typeName +
                        ">; check the Ref against null first");
}

}  // namespace detail
}  // namespace engine
