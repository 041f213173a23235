// Finding components by type: a look-up of a base class finds the classes derived from it, a
// look-up of a derived class never takes its base for it, and an interface found on a class that
// carries it beside Component is the interface's own part of the object.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

class Shape : public Component {
public:
    virtual int corners() const { return 0; }
};
class Square : public Shape {
public:
    int corners() const override { return 4; }
};
class Cube final : public Square {};
class Other : public Component {};

// An interface with data of its own, listed before Component, so that its part of a Lamp does
// not begin where the Component part does.
class ISwitch {
public:
    virtual ~ISwitch() = default;
    virtual bool On() const = 0;
    int presses = 7;
};
class Lamp : public ISwitch, public Shape {
public:
    bool On() const override { return true; }
};

class Lookup : public ::testing::Test {
protected:
    testing_support::TestWorld tw;
};

TEST_F(Lookup, ABaseClassFindsEveryClassDerivedFromIt) {
    GameObject* go = GameObject::Create("go");
    Other* other = go->AddComponent<Other>();
    Shape* shape = go->AddComponent<Shape>();
    Square* square = go->AddComponent<Square>();
    Cube* cube = go->AddComponent<Cube>();
    EXPECT_EQ(go->GetComponent<Shape>(), shape);
    EXPECT_EQ(go->GetComponents<Shape>(), (std::vector<Shape*>{shape, square, cube}));
    EXPECT_EQ(go->GetComponents<Square>(), (std::vector<Square*>{square, cube}));
    EXPECT_EQ(go->GetComponent<Component>(), go->transform()) << "the Transform comes first";
    EXPECT_EQ(go->GetComponents<Component>().size(), 5u);
    EXPECT_EQ(go->GetComponent<Other>(), other);
    EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
    EXPECT_EQ(go->GetComponent<Lamp>(), nullptr);
}

TEST_F(Lookup, ADerivedClassIsNeverFoundOnItsBase) {
    // The same classes asked in both directions and on several objects: what is learned of one
    // class must not be taken for another.
    GameObject* bases = GameObject::Create("bases");
    bases->AddComponent<Shape>();
    bases->AddComponent<Other>();
    GameObject* squares = GameObject::Create("squares");
    Square* square = squares->AddComponent<Square>();
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(bases->GetComponent<Square>(), nullptr);
        EXPECT_EQ(bases->GetComponent<Cube>(), nullptr);
        EXPECT_TRUE(bases->GetComponents<Square>().empty());
        EXPECT_EQ(squares->GetComponent<Square>(), square);
        EXPECT_EQ(squares->GetComponent<Shape>(), square);
        EXPECT_EQ(squares->GetComponent<Cube>(), nullptr);
    }
    GameObject* cubes = GameObject::Create("cubes");
    Cube* cube = cubes->AddComponent<Cube>();
    EXPECT_EQ(cubes->GetComponent<Square>(), cube);
    EXPECT_EQ(FindObjectOfType<Square>(), square);
    EXPECT_EQ(FindObjectsOfType<Square>(), (std::vector<Square*>{square, cube}));
    EXPECT_EQ(FindObjectsOfType<Cube>(), (std::vector<Cube*>{cube}));
}

TEST_F(Lookup, AnInterfaceIsFoundAsItsOwnPartOfTheObject) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    b->transform()->SetParent(a->transform());
    a->AddComponent<Square>();
    Lamp* first = a->AddComponent<Lamp>();
    Lamp* second = b->AddComponent<Lamp>();
    second->presses = 9;
    for (int round = 0; round < 2; ++round) {
        ISwitch* s = a->GetComponent<ISwitch>();
        ASSERT_EQ(s, static_cast<ISwitch*>(first));
        EXPECT_NE(static_cast<void*>(s), static_cast<void*>(static_cast<Component*>(first)));
        EXPECT_EQ(s->presses, 7);
        EXPECT_TRUE(s->On());
        std::vector<ISwitch*> all = a->GetComponentsInChildren<ISwitch>();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1], static_cast<ISwitch*>(second));
        EXPECT_EQ(all[1]->presses, 9);
    }
    EXPECT_EQ(b->GetComponentInParent<Shape>(), second);
    EXPECT_EQ(a->GetComponent<Shape>()->corners(), 4) << "the Square comes before the Lamp";
    EXPECT_EQ(FindObjectOfType<ISwitch>(), static_cast<ISwitch*>(first));
}

}  // namespace
