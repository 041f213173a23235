#pragma once
// Timed routines: C++20 coroutines owned by the component that started them. A routine runs at
// once up to its first wait; the frame resumes it when the wait is over (see World.h for where in
// the frame each kind of wait resumes).
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
struct RoutineRecord;

/// Recycles coroutine frames, so starting a routine allocates nothing in steady state.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);

/// The return type of a timed routine (`Routine CorMoveToPlayer()`); start it with
/// Component::StartCoroutine. A routine that is never started is dropped without running.
class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;  // set when started
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { FreeRoutineFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(h_, nullptr); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_ = nullptr;
};

/// A started routine, for StopCoroutine. A default one refers to nothing; stopping a routine that
/// already ended does nothing.
struct Coroutine {
    uint32_t index = 0;
    uint32_t serial = 0;
    explicit operator bool() const { return serial != 0; }
    bool operator==(const Coroutine&) const = default;
};

enum class WaitKind : uint8_t { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, NextFixedStep };

namespace detail {
void Suspend(RoutineRecord* record, WaitKind kind, double seconds);
}

template <WaitKind K>
struct WaitAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h.promise().record, K, seconds); }
    void await_resume() const noexcept {}
};

/// Resumes on the first frame whose game time is at least now + seconds (frozen at time scale 0).
struct WaitForSeconds {
    double seconds;
    WaitAwaiter<WaitKind::GameSeconds> operator co_await() const { return {seconds}; }
};
/// Resumes on the first frame whose real time is at least now + seconds.
struct WaitForSecondsRealtime {
    double seconds;
    WaitAwaiter<WaitKind::RealSeconds> operator co_await() const { return {seconds}; }
};
/// Resumes on the next frame, after Update.
struct NextFrame {
    WaitAwaiter<WaitKind::NextFrame> operator co_await() const { return {}; }
};
/// Resumes at the end of this frame, after rendering.
struct EndOfFrame {
    WaitAwaiter<WaitKind::EndOfFrame> operator co_await() const { return {}; }
};
/// Resumes after the next physics step (none run at time scale 0).
struct NextFixedStep {
    WaitAwaiter<WaitKind::NextFixedStep> operator co_await() const { return {}; }
};

}  // namespace engine
