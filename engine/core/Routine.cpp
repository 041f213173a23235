#include "engine/core/Routine.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/FrameProfile.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("a timed routine stopped on an error: ") + e.what());
    } catch (...) {
        Log::Error("a timed routine stopped on an unknown error");
    }
}

namespace {

// Size classes of 64 bytes up to 4 KiB; frames are recycled, never returned to the heap.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;

// Frames of every size class are made ahead, so that the routines a level starts do not allocate
// when they first run: many of each class up to 256 bytes (the short routines of a level's
// scenery and player; Level 2 ran past 64 frames of 128 bytes), this many of each up to 1 KiB,
// where nearly all routines fall, and a few of each larger one (a routine with many locals held
// across its waits); more are made as needed.
constexpr std::size_t kTinyClasses = 4;
constexpr std::size_t kPreparedTiny = 256;
constexpr std::size_t kSmallClasses = 16;
constexpr std::size_t kPreparedSmall = 64;
constexpr std::size_t kPreparedLarge = 4;

// The recycled frames go back to the heap when the program ends.
struct FramePools {
    std::vector<void*> pools[kFrameClasses];
    FramePools() {
        for (std::size_t cls = 1; cls < kFrameClasses; ++cls) {
            const std::size_t prepared = cls <= kTinyClasses    ? kPreparedTiny
                                         : cls <= kSmallClasses ? kPreparedSmall
                                                                : kPreparedLarge;
            pools[cls].reserve(4 * prepared);
            for (std::size_t i = 0; i < prepared; ++i) pools[cls].push_back(::operator new(cls * kFrameClass));
        }
    }
    ~FramePools() {
        for (auto& pool : pools)
            for (void* p : pool) ::operator delete(p);
    }
};

std::vector<void*>& FramePool(std::size_t cls) {
    static FramePools all;
    return all.pools[cls];
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    if (cls >= kFrameClasses) return ::operator new(size);
    auto& pool = FramePool(cls);
    if (!pool.empty()) {
        void* p = pool.back();
        pool.pop_back();
        return p;
    }
    return ::operator new(cls * kFrameClass);
}

void FreeRoutineFrame(void* p, std::size_t size) {
    std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    if (cls >= kFrameClasses) {
        ::operator delete(p);
        return;
    }
    FramePool(cls).push_back(p);
}

namespace detail {
void Suspend(RoutineRecord* record, WaitKind kind, double seconds) {
    World::Current().SuspendRoutine(record, kind, seconds);
}
}  // namespace detail

// --- routines ------------------------------------------------------------------------------

Coroutine World::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner || !owner->gameObject()->activeInHierarchy() || !owner->gameObject()->scene_) {
        h.destroy();
        Log::Error("Coroutine couldn't be started because the game object '" +
                   (owner ? owner->gameObject()->name() : std::string("?")) + "' is inactive!");
        return {};
    }
    RoutineRecord* r = scheduler_->Allocate();
    r->handle = h;
    r->owner = owner;
    owner->AddRoutine();
    h.promise().record = r;
    Coroutine c{r->index, r->serial};
    r->running = true;
    h.resume();
    r->running = false;
    if (r->dead || h.done()) scheduler_->Release(r);
    return c;
}

void World::SuspendRoutine(RoutineRecord* r, WaitKind kind, double seconds) {
    if (!r || r->dead) return;
    r->kind = kind;
    r->frame = clock_.frameCount;
    if (kind == WaitKind::GameSeconds) r->until = clock_.time + seconds;
    else if (kind == WaitKind::RealSeconds) r->until = clock_.unscaledTime + seconds;
    scheduler_->ListFor(kind).push_back(Coroutine{r->index, r->serial});
}

void World::StopRoutine(Coroutine c) {
    RoutineRecord* r = scheduler_->Get(c);
    if (!r || r->dead) return;
    if (r->running) {
        r->dead = true;  // freed when it returns to the scheduler
        r->owner->DropRoutine();
    } else {
        scheduler_->Release(r);
    }
}

void World::StopRoutinesOf(const Component* owner) {
    // Most components own no routine: a scene's teardown then reads no records at all.
    if (scheduler_->live == 0 || !owner || owner->routineCount() == 0) return;
    for (uint32_t i = 0; i < scheduler_->used && owner->routineCount() > 0; ++i) {
        RoutineRecord* r = scheduler_->records[i].get();
        if (r->handle && r->owner == owner && !r->dead) {
            if (r->running) {
                r->dead = true;
                r->owner->DropRoutine();
            } else {
                scheduler_->Release(r);
            }
        }
    }
}

void World::ResumeRoutines(WaitKind phase) {
    FrameProfile::Scope timing(FrameProfile::Phase::Routines);
    std::vector<Coroutine>& list = scheduler_->ListFor(phase);
    const size_t n = list.size();
    size_t keep = 0;
    for (size_t i = 0; i < n; ++i) {
        Coroutine c = list[i];
        RoutineRecord* r = scheduler_->Get(c);
        if (!r || r->dead) continue;
        bool due = true;
        switch (r->kind) {
            case WaitKind::NextFrame: due = clock_.frameCount > r->frame; break;
            case WaitKind::GameSeconds: due = clock_.frameCount > r->frame && clock_.time >= r->until - 1e-9; break;
            case WaitKind::RealSeconds: due = clock_.frameCount > r->frame && clock_.unscaledTime >= r->until - 1e-9; break;
            default: break;
        }
        if (!due) {
            list[keep++] = c;
            continue;
        }
        r->kind = WaitKind::None;
        r->running = true;
        r->handle.resume();
        r = scheduler_->Get(c);  // the record survives its own resume
        if (r) {
            r->running = false;
            if (r->dead || r->handle.done()) scheduler_->Release(r);
        }
    }
    // Waits added while resuming stay for the next round, after the ones kept.
    size_t added = list.size() - n;
    for (size_t i = 0; i < added; ++i) list[keep + i] = list[n + i];
    list.resize(keep + added);
}

}  // namespace engine
