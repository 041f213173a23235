#pragma once
// A weak handle to an interface that a component implements (IHit, IInHandObject, ...): it reads
// as null once that component is destroyed, so holders of a caught or held object never keep a
// dangling interface pointer across frames.
#include <cstddef>
#include <typeinfo>

#include "engine/core/GameObject.h"

namespace engine {

template <class I>
class InterfaceRef {
public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}
    /// From an interface pointer; null unless the object behind it is a component.
    InterfaceRef(I* p) : ptr_(p), owner_(p ? dynamic_cast<Component*>(p) : nullptr) {
        if (!owner_.get()) ptr_ = nullptr;
    }
    /// From a component; null unless it implements I.
    static InterfaceRef From(Component* c) { return InterfaceRef(c ? dynamic_cast<I*>(c) : nullptr); }

    /// The interface, or null once its component is destroyed.
    I* get() const { return owner_.get() ? ptr_ : nullptr; }
    /// The component behind the interface, or null once it is destroyed.
    Component* component() const { return owner_.get(); }
    I* operator->() const {
        if (!get()) detail::ThrowDeadReference(typeid(I).name());
        return ptr_;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const InterfaceRef& o) const { return get() == o.get(); }
    bool operator==(const I* p) const { return get() == p; }

private:
    I* ptr_ = nullptr;
    Ref<Component> owner_;
};

}  // namespace engine
