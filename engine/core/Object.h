#pragma once
// Every engine object (game object, component, asset) lives in one slot table; a Ref<T> is a
// weak handle (slot index + generation) that reads as null once its object is gone.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void name(std::string n) { name_ = std::move(n); }
    /// Unique for the whole run; never reused.
    uint64_t instanceId() const { return id_; }
    uint32_t slot() const { return slot_; }
    /// Objects made so far in the run (game objects, components, assets, material copies...).
    static uint64_t madeCount();
    uint32_t generation() const { return generation_; }

protected:
    std::string name_;

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
    uint64_t id_ = 0;
};

/// Thrown when a dead Ref is dereferenced; the engine catches it at the callback boundary,
/// logs one error line and skips the rest of that call.
class DeadReference : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
// The slot table's entries as they stand (Object.cpp keeps these current as the table grows):
// every Ref reads them, so the check is inline.
inline const Slot* gSlots = nullptr;
inline uint32_t gSlotCount = 0;
/// True while slot `slot` still holds the object of that generation.
inline bool SlotAlive(uint32_t slot, uint32_t generation) {
    return slot < gSlotCount && gSlots[slot].generation == generation && gSlots[slot].object;
}
[[noreturn]] void ThrowDeadReference(const char* typeName);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) {
        Reset(o.get());
    }

    /// The object, or null once it is destroyed.
    T* get() const { return ptr_ && detail::SlotAlive(slot_, gen_) ? ptr_ : nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(get()) == static_cast<const void*>(o.get());
    }
    bool operator==(const T* p) const { return get() == p; }

    /// The same object seen as U, or null when it is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    void Reset(T* p) {
        ptr_ = p;
        if (p) {
            const Object* o = static_cast<const Object*>(p);
            slot_ = o->slot();
            gen_ = o->generation();
        }
    }
    T* Checked() const {
        T* p = get();
        if (!p) detail::ThrowDeadReference(typeid(T).name());
        return p;
    }

    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

}  // namespace engine
