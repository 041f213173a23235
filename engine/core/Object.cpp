#include "engine/core/Object.h"

#include <vector>

namespace engine {
namespace {

using detail::Slot;

struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a default Ref is null
    std::vector<uint32_t> free;
    uint64_t nextId = 1;
};

// Never destroyed: objects held by other statics may outlive every ordinary static.
SlotTable& Table() {
    static SlotTable* t = [] {
        auto* table = new SlotTable();
        detail::gSlots = table->slots.data();
        detail::gSlotCount = static_cast<uint32_t>(table->slots.size());
        return table;
    }();
    return *t;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    if (t.free.empty()) {
        t.slots.push_back(Slot{});
        // Every slot can be freed at once: the free list grows with the table, never when an
        // object goes.
        if (t.free.capacity() < t.slots.capacity()) t.free.reserve(t.slots.capacity());
        slot_ = static_cast<uint32_t>(t.slots.size() - 1);
        detail::gSlots = t.slots.data();
        detail::gSlotCount = static_cast<uint32_t>(t.slots.size());
    } else {
        slot_ = t.free.back();
        t.free.pop_back();
    }
    t.slots[slot_].object = this;
    generation_ = t.slots[slot_].generation;
    id_ = t.nextId++;
}

uint64_t Object::madeCount() { return Table().nextId - 1; }

Object::~Object() {
    SlotTable& t = Table();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    ++s.generation;
    t.free.push_back(slot_);
}

namespace detail {

void ThrowDeadReference(const char* typeName) {
    throw DeadReference(std::string("a destroyed object was used through a Ref<") + typeName +
                        ">; check the Ref against null first");
}

}  // namespace detail
}  // namespace engine
