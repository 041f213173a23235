// Handles to interfaces that components implement: what a hook, a hand or a weapon keeps across
// frames of the object it caught or holds.
#include <gtest/gtest.h>

#include "engine/core/InterfaceRef.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

struct ICatchable {
    virtual ~ICatchable() = default;
    virtual int Weight() = 0;
};

struct Crate : Component, ICatchable {
    int Weight() override { return 3; }
};

// The interface first: its pointer is not the component's address.
struct Barrel : ICatchable, Component {
    int Weight() override { return 5; }
};

struct Lamp : Component {};

// Implements the interface without being a component.
struct Loose : ICatchable {
    int Weight() override { return 1; }
};

class InterfaceRefs : public ::testing::Test {
protected:
    template <class T>
    T* Make(const char* name) {
        return GameObject::Create(name)->AddComponent<T>();
    }
    testing_support::TestWorld tw;
};

TEST_F(InterfaceRefs, AHandleReadsNullOnceItsComponentIsDestroyed) {
    auto* crate = Make<Crate>("crate");
    auto* barrel = Make<Barrel>("barrel");
    InterfaceRef<ICatchable> toCrate(static_cast<ICatchable*>(crate));
    // One handle is made from an interface pointer and the other from a component, so both ways in
    // are covered.
    InterfaceRef<ICatchable> toBarrel = InterfaceRef<ICatchable>::From(barrel);
    ASSERT_TRUE(toCrate);
    ASSERT_TRUE(toBarrel);
    EXPECT_EQ(toBarrel.get(), static_cast<ICatchable*>(barrel));
    EXPECT_EQ(toBarrel.component(), barrel);
    // With the interface as the first base the two pointers differ, so the handle must keep or
    // find both rather than reuse one address for the other.
    EXPECT_NE(static_cast<void*>(toBarrel.get()), static_cast<void*>(toBarrel.component()));
    EXPECT_EQ(toBarrel->Weight(), 5);

    Destroy(barrel->gameObject());
    EXPECT_TRUE(toBarrel) << "a destruction takes effect after the frame";
    tw.Step();
    EXPECT_FALSE(toBarrel);
    EXPECT_EQ(toBarrel.get(), nullptr);
    EXPECT_EQ(toBarrel.component(), nullptr);
    EXPECT_TRUE(toBarrel == nullptr);
    // Testing and comparing a dead handle is allowed, while calling through it throws
    // DeadReference.
    EXPECT_THROW(toBarrel->Weight(), DeadReference);

    DestroyImmediate(crate);  // the component alone; its object stays
    auto* successor = Make<Crate>("successor");  // may take the freed slot
    // If the successor reuses the slot, the old handle must still read as null and not name the
    // newcomer, so matching by slot or address alone is not enough.
    EXPECT_FALSE(toCrate);
    EXPECT_FALSE(toCrate == static_cast<ICatchable*>(successor));
}

TEST_F(InterfaceRefs, HandlesAreEqualWhenTheyNameTheSameLiveComponent) {
    auto* crate = Make<Crate>("crate");
    auto* other = Make<Crate>("other");
    InterfaceRef<ICatchable> a(static_cast<ICatchable*>(crate));
    InterfaceRef<ICatchable> b = InterfaceRef<ICatchable>::From(crate);
    InterfaceRef<ICatchable> c = InterfaceRef<ICatchable>::From(other);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a == static_cast<ICatchable*>(crate));
    // DestroyImmediate needs no step, so the handle c is dead on the next line.
    DestroyImmediate(other->gameObject());
    EXPECT_TRUE(c == InterfaceRef<ICatchable>()) << "a dead handle reads as null";
}

TEST_F(InterfaceRefs, AnythingButAComponentThatImplementsTheInterfaceGivesANullHandle) {
    // Lives on the stack and implements the interface, but is not a Component, so the constructor
    // must turn it down.
    Loose loose;
    // A Lamp is a component without the interface, the reverse case of loose.
    EXPECT_FALSE(InterfaceRef<ICatchable>::From(Make<Lamp>("lamp")));
    EXPECT_FALSE(InterfaceRef<ICatchable>::From(nullptr));
    EXPECT_FALSE(InterfaceRef<ICatchable>(&loose)) << "not a component: nothing tells when it dies";
    EXPECT_FALSE(InterfaceRef<ICatchable>(nullptr));
    EXPECT_EQ(InterfaceRef<ICatchable>().component(), nullptr);
}

}  // namespace
