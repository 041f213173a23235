#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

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
    event.Unsubscribe(a, &Listener::Hear);
    event.Unsubscribe(b, &Listener::HearAndLeave);  // absent: the list stays
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a2", "b2"}));
}

TEST_F(Events, AHandlerThatLeavesDuringARaiseIsCalledInThatRaiseOnly) {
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
    event.Unsubscribe(a, &Listener::HearAndRemoveOther);
    c->other = b;
    event.Subscribe(c, &Listener::HearAndAddOther);
    event.Raise(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"c2"})) << "added during the raise: not called";
    heard.clear();
    event.Raise(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"c3", "b3"}));
}

TEST_F(Events, AHandlerOfADestroyedObjectIsSkippedWithAnError) {
    event.Subscribe(a, &Listener::Hear);
    event.Subscribe(b, &Listener::Hear);
    Destroy(a->gameObject());
    tw.Step();
    event.Raise(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"b1"}));
    EXPECT_EQ(Log::Errors("destroyed"), 1);
}

}  // namespace
