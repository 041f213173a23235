/*
 * Checks how Event<int> delivers a raise: call order, duplicate entries, changes to the list
 * during a raise, destroyed targets, throwing handlers, and one handler named through different
 * classes of its hierarchy. Handlers append text to a file-level log, heard or pinged, and the
 * tests compare that log with the expected sequence. The fixture empties heard before each test,
 * while pinged is cleared by the tests that read it. A Listener keeps a pointer to the event, so
 * its handler can change the list from inside the raise that is calling it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// An entry is the listener's id followed by the raised value, so "a1" means that a received
// Raise(1); the order of entries is the order of calls.
std::vector<std::string> heard;

struct Listener : Component {
    std::string id;
    Event<int>* source = nullptr;
    Listener* other = nullptr;
    void Hear(int v) { heard.push_back(id + std::to_string(v)); }
    void HearAndLeave(int v) {
        heard.push_back(id + std::to_string(v));
        source->Unsubscribe(this, &Listener::HearAndLeave);
    }
    void HearAndRemoveOther(int v) {
        heard.push_back(id + std::to_string(v));
        source->Unsubscribe(other, &Listener::Hear);
    }
    void HearAndAddOther(int v) {
        heard.push_back(id + std::to_string(v));
        source->Subscribe(other, &Listener::Hear);
    }
};

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        a = Make("a");
        b = Make("b");
    }
    Listener* Make(const std::string& id) {
        auto* l = GameObject::Create(id)->AddComponent<Listener>();
        l->id = id;
        l->source = &event;
        return l;
    }
    testing_support::TestWorld tw;
    Event<int> event;
    Listener* a = nullptr;
    Listener* b = nullptr;
};

TEST_F(Events, RaisingAnEmptyListDoesNothing) {
    event.Raise(1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Events, DuplicatesAreCalledTwiceAndUnsubscribeRemovesTheLastEqualEntry) {
    event.Subscribe(a, &Listener::Hear);
    event.Subscribe(b, &Listener::Hear);
    event.Subscribe(a, &Listener::Hear);
    event.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a1"}));
    heard.clear();
    // The remaining order shows which entry went: dropping the last a leaves a, b, while dropping
    // the first would leave b, a and log b2 before a2.
    event.Unsubscribe(a, &Listener::Hear);
    event.Unsubscribe(b, &Listener::HearAndLeave);  // absent: the list stays
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a2", "b2"}));
}

TEST_F(Events, AHandlerThatLeavesDuringARaiseIsCalledInThatRaiseOnly) {
    // The leaver stands before b, so a loop over the live list by index would step past b when the
    // entries shift down; b1 in the result rules that out.
    event.Subscribe(a, &Listener::HearAndLeave);
    event.Subscribe(b, &Listener::Hear);
    event.Raise(1);
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST_F(Events, TheRaiseUsesTheListAsItStoodWhenItBegan) {
    Listener* c = Make("c");
    a->other = b;
    event.Subscribe(a, &Listener::HearAndRemoveOther);
    event.Subscribe(b, &Listener::Hear);
    event.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"})) << "removed later in the list: still called";
    heard.clear();
    // b went during the first raise, so this leaves the list empty and c starts alone.
    event.Unsubscribe(a, &Listener::HearAndRemoveOther);
    c->other = b;
    event.Subscribe(c, &Listener::HearAndAddOther);
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"c2"})) << "added during the raise: not called";
    heard.clear();
    // The b entry added by the second raise is called now. c adds another b here, which is too
    // late for this raise, so b3 appears once.
    event.Raise(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"c3", "b3"}));
}

TEST_F(Events, AHandlerOfADestroyedObjectIsSkippedWithAnError) {
    event.Subscribe(a, &Listener::Hear);
    event.Subscribe(b, &Listener::Hear);
    Destroy(a->gameObject());
    // Destroy is deferred, so a frame must pass before the event holds an entry whose target is
    // dead.
    tw.Step();
    event.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(Log::Errors("destroyed"), 1);
}

TEST_F(Events, AThrowOfAnyKindIsLoggedAndTheRaiseGoesOn) {
    struct Thrower : Component {
        void ThrowStd(int) { throw std::runtime_error("bad handler"); }
        void ThrowInt(int) { throw 42; }
    };
    auto* t = GameObject::Create("t")->AddComponent<Thrower>();
    // Throwers alternate with listeners, so after each throw there is a handler whose call proves
    // that the raise went on.
    event.Subscribe(t, &Thrower::ThrowInt);
    event.Subscribe(a, &Listener::Hear);
    event.Subscribe(t, &Thrower::ThrowStd);
    event.Subscribe(b, &Listener::Hear);
    event.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(Log::Errors("an event handler failed"), 2);
    // The thrown int carries no message, so just one of the two logged failures holds the
    // exception's text.
    EXPECT_EQ(Log::Errors("bad handler"), 1);
    heard.clear();
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a2", "b2"})) << "the list is intact after the throws";
}

// Handlers declared in a base and named through the base or the derived class, as the game's
// families do (subscribe in the base, unsubscribe in the derived class, or the reverse).
std::vector<std::string> pinged;

struct PingBase : Component {
    void Ping(int v) { pinged.push_back("ping" + std::to_string(v)); }
    virtual void Pong(int v) { pinged.push_back("base pong" + std::to_string(v)); }
    void JoinInBase(Event<int>& e) {
        // this is a PingBase pointer here even when the object is a PingDerived, so the event
        // receives the base's address and the base's member pointers.
        e.Subscribe(this, &PingBase::Ping);
        e.Subscribe(this, &PingBase::Pong);
    }
    void LeaveInBase(Event<int>& e) {
        e.Unsubscribe(this, &PingBase::Ping);
        e.Unsubscribe(this, &PingBase::Pong);
    }
};

struct PingDerived : PingBase {
    void Pong(int v) override { pinged.push_back("derived pong" + std::to_string(v)); }
    void JoinInDerived(Event<int>& e) {
        // Ping is inherited, so this expression still has the type of a PingBase member pointer;
        // the Pong line below gives a PingDerived one.
        e.Subscribe(this, &PingDerived::Ping);
        e.Subscribe(this, &PingDerived::Pong);
    }
    void LeaveInDerived(Event<int>& e) {
        e.Unsubscribe(this, &PingDerived::Ping);
        e.Unsubscribe(this, &PingDerived::Pong);
    }
};

// Another polymorphic base first, so the component part sits at an offset inside the object.
struct Elsewhere {
    virtual ~Elsewhere() = default;
    virtual void Other() {}
    double pad = 0;
};

struct PingMixed : Elsewhere, PingBase {
    void JoinInMixed(Event<int>& e) { e.Subscribe(this, &PingBase::Ping); }
    void LeaveInMixed(Event<int>& e) { e.Unsubscribe(this, &PingBase::Ping); }
};

TEST_F(Events, AHandlerIsTheSameWhicheverClassOfItsHierarchyNamesIt) {
    auto* d = GameObject::Create("d")->AddComponent<PingDerived>();
    const auto Pings = [&] {
        pinged.clear();
        event.Raise(1);
        return pinged;
    };
    d->JoinInBase(event);
    EXPECT_EQ(Pings(), (std::vector<std::string>{"ping1", "derived pong1"}));
    d->LeaveInDerived(event);
    EXPECT_TRUE(Pings().empty()) << "subscribed in the base, unsubscribed in the derived class";
    EXPECT_EQ(event.Count(), 0);

    d->JoinInDerived(event);
    d->LeaveInBase(event);
    EXPECT_TRUE(Pings().empty()) << "subscribed in the derived class, unsubscribed in the base";

    PingBase* asBase = d;
    // Two equal entries made through different pointer types bring the count to 2; removing one
    // through the base leaves 1.
    event.Subscribe(d, &PingDerived::Ping);
    event.Subscribe(asBase, &PingBase::Ping);
    event.Unsubscribe(asBase, &PingBase::Ping);
    EXPECT_EQ(event.Count(), 1) << "duplicates stay duplicates: one entry removed";
    event.Unsubscribe(d, &PingBase::Pong);
    EXPECT_EQ(event.Count(), 1) << "another method of the same object is not equal";
    auto* other = GameObject::Create("other")->AddComponent<PingDerived>();
    event.Unsubscribe(other, &PingBase::Ping);
    EXPECT_EQ(event.Count(), 1) << "the same method of another object is not equal";
}

TEST_F(Events, AHandlerIsTheSameThroughEitherBaseOfAMultiplyDerivedObject) {
    auto* m = GameObject::Create("m")->AddComponent<PingMixed>();
    PingBase* asBase = m;
    ASSERT_NE(static_cast<void*>(asBase), static_cast<void*>(m)) << "the fixture must put the base at an offset";
    asBase->JoinInBase(event);
    // Here this is a PingMixed pointer, whose address differs from the one JoinInBase subscribed
    // with, and the Ping entry must still match.
    m->LeaveInMixed(event);
    EXPECT_EQ(event.Count(), 1) << "only Pong is left";
    pinged.clear();
    event.Raise(3);
    EXPECT_EQ(pinged, (std::vector<std::string>{"base pong3"}));

    event.Unsubscribe(asBase, &PingBase::Pong);
    m->JoinInMixed(event);
    asBase->LeaveInBase(event);
    EXPECT_EQ(event.Count(), 0);
}

}  // namespace
