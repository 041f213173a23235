#pragma once
// The world's bookkeeping of timed routines; only World.cpp and Routine.cpp see it.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace engine {

struct RoutineRecord {
    Routine::Handle handle = nullptr;
    Component* owner = nullptr;
    uint32_t index = 0;
    uint32_t serial = 0;
    WaitKind kind = WaitKind::None;
    double until = 0;
    int frame = 0;
    bool running = false;
    bool dead = false;
};

struct World::Scheduler {
    // Records and wait lists for this many routines at once are made with the world, so that a
    // level's routines come and go without allocating; more grow the pool.
    static constexpr uint32_t kPrepared = 1024;
    Scheduler() {
        records.reserve(kPrepared);
        free.reserve(kPrepared);
        for (uint32_t i = 0; i < kPrepared; ++i) {
            records.push_back(std::make_unique<RoutineRecord>());
            free.push_back(kPrepared - 1 - i);  // handed out from index 0 up, as a fresh pool would
        }
        for (std::vector<Coroutine>* list : {&frameWaits, &fixedWaits, &endWaits}) list->reserve(kPrepared);
    }
    std::vector<std::unique_ptr<RoutineRecord>> records{};
    uint32_t used = 0;  // records below this index have been handed out; the rest never were
    std::vector<uint32_t> free;
    uint32_t nextSerial = 1;
    std::vector<Coroutine> frameWaits;  // next frame, game seconds, real seconds, in wait order
    std::vector<Coroutine> fixedWaits;
    std::vector<Coroutine> endWaits;
    int live = 0;

    RoutineRecord* Get(Coroutine c) {
        if (c.index >= records.size()) return nullptr;
        RoutineRecord* r = records[c.index].get();
        return r && r->serial == c.serial && r->handle ? r : nullptr;
    }
    RoutineRecord* Allocate() {
        uint32_t index;
        if (free.empty()) {
            index = static_cast<uint32_t>(records.size());
            records.push_back(std::make_unique<RoutineRecord>());
        } else {
            index = free.back();
            free.pop_back();
        }
        RoutineRecord* r = records[index].get();
        used = std::max(used, index + 1);
        *r = RoutineRecord{};
        r->index = index;
        r->serial = nextSerial++;
        ++live;
        return r;
    }
    void Release(RoutineRecord* r) {
        // A dead record was taken off its owner's count when it died (its owner may be gone).
        if (r->owner && !r->dead) r->owner->DropRoutine();
        if (r->handle) r->handle.destroy();
        r->handle = nullptr;
        r->owner = nullptr;
        r->serial = 0;
        free.push_back(r->index);
        --live;
    }
    std::vector<Coroutine>& ListFor(WaitKind k) {
        switch (k) {
            case WaitKind::NextFixedStep: return fixedWaits;
            case WaitKind::EndOfFrame: return endWaits;
            default: return frameWaits;
        }
    }
};

}  // namespace engine
