#pragma once
// Event<Args...>: a list of (object, member function) handlers.
//  - Subscribe appends (duplicates allowed); Unsubscribe removes the last equal entry.
//  - Raise calls the list as it stood when the raise began, in order: a handler removed during
//    the raise is still called if it comes later, one added during it is not.
//  - A handler whose object has been destroyed is skipped and logged as an error.
//  - A throw of any kind in a handler is logged and the raise goes on with the next handler.
//  - Two handlers are equal when they are the same object and the same member function, whatever
//    class of the object's hierarchy they were given through: subscribing in a base class and
//    unsubscribing in a derived one (or the reverse) finds the entry. An overriding virtual may
//    be named through either class (&Base::F or &Derived::F) while the base that declares it is
//    the first base on the way down (as when Component, or the game base class, is listed
//    first); behind another base, name it through the same class both times.
// Raising allocates nothing; removals during a raise are compacted when the outermost raise ends.
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

namespace detail {
struct AnyClass {};
using MethodStorage = unsigned char[sizeof(void (AnyClass::*)())];
void LogHandlerException(const char* what);
void LogDeadHandler();

// The class that declares a member function pointer's function (C of `R (C::*)(P...)`).
template <class M>
struct MemberClass;
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...)> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) const> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) noexcept> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) const noexcept> {
    using type = C;
};
}  // namespace detail

template <class... Args>
class Event {
public:
    using Signature = void(Args...);

    /// Room for the first handlers is made with the event (with its object, at load), not when a
    /// routine subscribes in the middle of play.
    Event() { handlers_.reserve(kReservedHandlers); }
    /// For a channel that many objects listen to (a game-wide one): room for `reserved` handlers.
    explicit Event(size_t reserved) { handlers_.reserve(reserved); }

    template <class T, class M>
    void Subscribe(T* object, M method) {
        handlers_.push_back(Make(object, method));
    }
    template <class T, class M>
    void Unsubscribe(T* object, M method) {
        Entry probe = Make(object, method);
        for (size_t i = handlers_.size(); i-- > 0;) {
            Entry& e = handlers_[i];
            if (e.removedAt == 0 && e.SameAs(probe)) {
                if (depth_ == 0) {
                    handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    e.removedAt = ++removals_;
                }
                return;
            }
        }
    }
    /// Calls every handler of the list as it stands now.
    void Raise(Args... args) {
        if (handlers_.empty()) return;
        const size_t end = handlers_.size();
        const uint64_t startedAt = removals_;
        ++depth_;
        for (size_t i = 0; i < end; ++i) {
            Entry e = handlers_[i];  // copy: the vector may grow while the handler runs
            if (e.removedAt != 0 && e.removedAt <= startedAt) continue;
            if (!SlotAlive(e)) {
                detail::LogDeadHandler();
                continue;
            }
            try {
                e.invoke(e.object, e.method, args...);
            } catch (const std::exception& ex) {
                detail::LogHandlerException(ex.what());
            } catch (...) {
                detail::LogHandlerException("an exception that is not a std::exception");
            }
        }
        if (--depth_ == 0 && removals_ != 0) {
            std::erase_if(handlers_, [](const Entry& x) { return x.removedAt != 0; });
            removals_ = 0;
        }
    }
    void operator()(Args... args) { Raise(args...); }

    /// Number of handlers subscribed (removals pending inside a raise excluded).
    int Count() const {
        int n = 0;
        for (const Entry& e : handlers_) n += e.removedAt == 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }
    /// Drops every handler (a test world's teardown of static channels).
    void Clear() {
        if (depth_ == 0) {
            handlers_.clear();
        } else {
            for (Entry& e : handlers_)
                if (e.removedAt == 0) e.removedAt = ++removals_;
        }
    }

private:
    struct Entry {
        Object* object;
        // Where the method is called: the subobject of the class that declares it. Together with
        // the method's bits this names the function independently of the static type given.
        const void* target;
        uint32_t slot;
        uint32_t generation;
        detail::MethodStorage method;
        void (*invoke)(Object*, const detail::MethodStorage&, Args...);  // per static type: not compared
        uint64_t removedAt = 0;
        bool SameAs(const Entry& o) const {
            return slot == o.slot && generation == o.generation && target == o.target &&
                   std::memcmp(method, o.method, sizeof(method)) == 0;
        }
    };

    static bool SlotAlive(const Entry& e) { return detail::SlotAlive(e.slot, e.generation); }

    template <class T, class M>
    static Entry Make(T* object, M method) {
        static_assert(std::is_member_function_pointer_v<M>, "subscribe with (object, &Class::Method)");
        static_assert(sizeof(M) <= sizeof(detail::MethodStorage), "member pointer too large");
        static_assert(std::is_base_of_v<Object, T>, "handlers must be engine objects");
        using Declaring = typename detail::MemberClass<M>::type;
        Entry e{};
        e.object = static_cast<Object*>(object);
        e.target = static_cast<const void*>(static_cast<const Declaring*>(object));
        e.slot = e.object->slot();
        e.generation = e.object->generation();
        std::memcpy(e.method, &method, sizeof(M));
        e.invoke = [](Object* o, const detail::MethodStorage& storage, Args... a) {
            M m;
            std::memcpy(&m, storage, sizeof(M));
            (static_cast<T*>(o)->*m)(a...);
        };
        return e;
    }

    static constexpr size_t kReservedHandlers = 2;
    std::vector<Entry> handlers_;
    int depth_ = 0;
    uint64_t removals_ = 0;
};

}  // namespace engine
