/*
 * Checks the type registry that describes components by name, base, fields and methods. Types::Add
 * builds an entry through chained calls, and Types::Find or Types::Of looks it up again. Base
 * links let a derived type answer for members registered on its ancestors.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

using namespace engine;

namespace {

struct RegBase : Component {
    int a = 0;
    void Reset() {}
};
struct RegMiddle : RegBase {
    int b = 0;
};
struct RegLeaf : RegMiddle {
    int c = 0;
    void Take(float) {}
};
// The pure virtual method makes this type impossible to construct, so its entry must have no
// create function.
struct RegAbstract : Component {
    virtual void Must() = 0;
};

// Registrations last for the whole process, so the flag lets them run once. Each test calls this
// first and so works alone or in any order. Bases are added before the types that name them.
void RegisterChain() {
    static bool done = false;
    if (done) return;
    done = true;
    Types::Add<RegBase>("RegBase").Field("a", &RegBase::a).Method("Reset", &RegBase::Reset);
    Types::Add<RegMiddle>("RegMiddle").Base<RegBase>().Field("b", &RegMiddle::b);
    Types::Add<RegLeaf>("RegLeaf").Base<RegMiddle>().Field("c", &RegLeaf::c).Method("Take", &RegLeaf::Take);
    Types::Add<RegAbstract>("RegAbstract");
}

TEST(Registry, FieldsAndMethodsAreInheritedBaseFirst) {
    RegisterChain();
    const TypeInfo* leaf = Types::Find("RegLeaf");
    ASSERT_NE(leaf, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo* f : leaf->AllFields()) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_NE(leaf->FindField("a"), nullptr);
    EXPECT_EQ(leaf->FindField("z"), nullptr);
    ASSERT_NE(leaf->FindMethod("Reset"), nullptr);
    EXPECT_EQ(leaf->FindMethod("Reset")->arg, ActionArg::Kind::None);
    EXPECT_EQ(leaf->FindMethod("Take")->arg, ActionArg::Kind::Float);
    EXPECT_EQ(Types::Find("RegBase")->FindMethod("Take"), nullptr);
}

TEST(Registry, TypesAreFoundByNameByCppTypeAndByObject) {
    RegisterChain();
    const TypeInfo* leaf = Types::Find("RegLeaf");
    const TypeInfo* base = Types::Find("RegBase");
    EXPECT_EQ(Types::Find(std::type_index(typeid(RegLeaf))), leaf);
    EXPECT_TRUE(leaf->IsA(base));
    EXPECT_TRUE(leaf->IsA(leaf));
    EXPECT_FALSE(base->IsA(leaf));
    EXPECT_FALSE(leaf->IsA(nullptr));
    EXPECT_TRUE(leaf->isComponent);
    EXPECT_NE(leaf->create, nullptr);
    EXPECT_EQ(Types::Find("RegAbstract")->create, nullptr) << "an abstract type cannot be made";
    EXPECT_EQ(Types::Find("NoSuchType"), nullptr);
    // create returns a raw pointer that the caller owns. Types::Of gets only an Object reference,
    // yet must find the entry for RegLeaf.
    std::unique_ptr<Object> made(leaf->create());
    EXPECT_EQ(Types::Of(*made), leaf);
    // This second Add names no base or fields. The three fields counted below show that it did not
    // wipe the first registration.
    Types::Add<RegLeaf>("RegLeaf");
    EXPECT_EQ(Types::Find("RegLeaf"), leaf) << "adding again keeps the same registration";
    EXPECT_EQ(leaf->AllFields().size(), 3u);
}

}  // namespace
