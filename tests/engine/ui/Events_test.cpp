// Presses, releases and clicks reach the topmost element under the pointer that handles them.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ColorOnPress.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

using namespace engine;

namespace {

// Sends presses and releases through TestWorld and checks which components hear them and in what
// order. EventsTest builds a canvas, Element puts images on it, and their Recorders append lines
// such as "Second down" to this shared list. The list is global, so SetUp empties it and tests
// clear it between taps. Input is only queued until the world steps, so a Step must come before
// the results are read. The last test loads its scene from JSON and looks at the components' state
// instead of the list.
std::vector<std::string> gEvents;

// Keeps what Input reports while a handler runs: whether the pointer is held on a press, and where
// it is on a click. The event data passed in is not used.
struct Recorder : Component {
    bool throwOnDown = false;
    bool throwIntOnDown = false;
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEventData&) override {
        // Recorded before either throw, so a handler that fails still shows that it was called.
        gEvents.push_back(gameObject()->name() + " down");
        heldAtDown.push_back(Input::pointerHeld());
        if (throwOnDown) throw std::runtime_error("broken handler");
        // An int does not derive from std::exception, so a catch of that type alone would let it
        // through.
        if (throwIntOnDown) throw 42;
    }
    void OnPointerUp(const PointerEventData&) override { gEvents.push_back(gameObject()->name() + " up"); }
    std::vector<Vector3> pointerAtClick;
    std::vector<bool> heldAtDown;
    void OnPointerClick(const PointerEventData&) override {
        gEvents.push_back(gameObject()->name() + " click");
        pointerAtClick.push_back(Input::mousePosition());
    }
};

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gEvents.clear();
        Input::SetScreenSize(540, 960);
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();  // 1080 x 1920 reference: half a pixel per unit here
    }
    /// A 200 x 200 unit (100 px) image centred `offset` units from its parent's centre.
    GameObject* Element(const std::string& name, GameObject* parent, Vector2 offset, bool handler = true) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = {200, 200};
        rt->anchoredPosition(offset);
        go->AddComponent<Image>();
        // Without a Recorder the element is still an image that can be hit, which the tests of
        // parents and covers need.
        if (handler) go->AddComponent<Recorder>();
        return go;
    }
    // Queues a press and a release at one point and runs one frame, so down, up and click have all
    // been heard on return. Tests that want several taps in one frame call tw.Tap themselves.
    void Tap(float x, float y) {
        tw.Tap(x, y);
        tw.Step();
    }
    testing_support::TestWorld tw;
    GameObject* canvas = nullptr;
};

TEST_F(EventsTest, APressOnOverlappingRectanglesGoesToTheLaterSiblingUntilTheOrderChanges) {
    Element("First", canvas, {0, 0});
    // At half a pixel per unit, First spans x 220 to 320 and Second, moved 50 px, spans 270 to
    // 370. So x = 290 lies on both and x = 340 on Second alone.
    GameObject* second = Element("Second", canvas, {100, 0});  // overlaps First's right half
    tw.Step();
    Tap(290, 480);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Second down", "Second up", "Second click"}));
    gEvents.clear();
    // Index 0 puts Second before First, which makes First the later sibling and so the one on top.
    second->transform()->SetSiblingIndex(0);
    Tap(290, 480);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"First down", "First up", "First click"}));
    gEvents.clear();
    Tap(340, 480);  // only Second is there
    EXPECT_EQ(gEvents.front(), "Second down");
}

TEST_F(EventsTest, DownUpAndClickArriveInOrderAndNoClickWhenReleasedElsewhere) {
    Element("Button", canvas, {0, 0});
    // 400 units are 200 px, so Other is centred at y = 680 and spans 630 to 730. A release at 900
    // is clear of both elements, one at 680 is on Other.
    Element("Other", canvas, {0, 400});
    tw.Step();
    tw.Press(270, 480);
    tw.Step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Button down"}));
    tw.Release(270, 480);
    tw.Step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Button down", "Button up", "Button click"}));

    gEvents.clear();
    tw.Press(270, 480);
    tw.Release(270, 900);  // dragged off into empty screen
    tw.Step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Button down", "Button up"}));

    gEvents.clear();
    tw.Press(270, 480);
    tw.Release(270, 680);  // released over another handler: the release still goes to the pressed one
    tw.Step();
    // Other hears nothing at all: a release over it without a press on it is not its event.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Button down", "Button up"}));
}

TEST_F(EventsTest, APressReachesTheHandlerUpTheParentsAndTheTopmostTargetSwallowsIt) {
    GameObject* panel = Element("Panel", canvas, {0, 0});
    // 800 units are 400 px, so the panel lies under every tap of this test at the screen's centre.
    panel->GetComponent<RectTransform>()->sizeDelta = {800, 800};
    GameObject* icon = Element("Icon", panel, {0, 0}, false);
    tw.Step();
    Tap(270, 480);
    EXPECT_EQ(gEvents.front(), "Panel down") << "the icon has no handler; its parent has";

    gEvents.clear();
    // Cover's parent is the canvas, which has no Recorder, so climbing from the cover finds
    // nobody. The press does not fall through to the panel beneath.
    GameObject* cover = Element("Cover", canvas, {0, 0}, false);  // drawn over the panel
    Tap(270, 480);
    EXPECT_TRUE(gEvents.empty()) << "a raycast target without a handler takes the press";

    cover->GetComponent<Image>()->raycastTarget(false);
    Tap(270, 480);
    EXPECT_EQ(gEvents.front(), "Panel down");

    gEvents.clear();
    // Made a raycast target again first, so that the group alone can explain why the press gets
    // through.
    cover->GetComponent<Image>()->raycastTarget(true);
    cover->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Tap(270, 480);
    EXPECT_EQ(gEvents.front(), "Panel down") << "a group that does not block lets presses through";

    gEvents.clear();
    // The cover is taken away so that the silence below can come only from the panel's own group.
    cover->SetActive(false);
    panel->AddComponent<CanvasGroup>()->interactable = false;
    Tap(270, 480);
    EXPECT_TRUE(gEvents.empty());
    // The group is opened again before the Recorder is disabled, so each of the two is tested by
    // itself.
    panel->GetComponent<CanvasGroup>()->interactable = true;
    panel->GetComponent<Recorder>()->enabled(false);
    Tap(270, 480);
    EXPECT_TRUE(gEvents.empty()) << "a disabled handler gets nothing";
    (void)icon;
}

TEST_F(EventsTest, AHandlerThatThrowsIsLoggedAndTheRestOfThePressGoesOn) {
    // The throw comes on the press, yet the release and the click must still reach the same
    // handler, and the error must be logged exactly once.
    Element("Broken", canvas, {0, 0})->GetComponent<Recorder>()->throwOnDown = true;
    tw.Step();
    Tap(270, 480);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Broken down", "Broken up", "Broken click"}));
    EXPECT_EQ(Log::Errors("broken handler"), 1);
}

TEST_F(EventsTest, AThrowThatIsNoStandardExceptionIsLoggedAndTheFrameGoesOn) {
    // Shows whether the frame's updates still run after a handler has thrown.
    struct Counter : Component {
        int updates = 0;
        void Update() override { ++updates; }
    };
    Element("Broken", canvas, {0, 0})->GetComponent<Recorder>()->throwIntOnDown = true;
    Element("Fine", canvas, {0, 400});
    auto* counter = GameObject::Create("Counter")->AddComponent<Counter>();
    tw.Step();
    // Taken after the setup frame, so the single Step below must add exactly one.
    const int updatesBefore = counter->updates;
    // Both taps are queued before one Step. The second, on Fine's centre at y = 680, shows that
    // the throw does not drop the events waiting behind it.
    tw.Tap(270, 480);
    tw.Tap(270, 680);  // the next press of the same frame
    tw.Step();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"Broken down", "Broken up", "Broken click", "Fine down", "Fine up",
                                                 "Fine click"}));
    EXPECT_EQ(Log::Errors("Broken: OnPointerDown failed"), 1);
    EXPECT_EQ(counter->updates, updatesBefore + 1) << "the frame's updates still run";
}

TEST_F(EventsTest, ThePointerIsWhereTheEventBeingHandledHappened) {
    auto* low = Element("Low", canvas, {0, 0})->GetComponent<Recorder>();
    auto* high = Element("High", canvas, {0, 400})->GetComponent<Recorder>();
    tw.Step();
    tw.Tap(270, 480);
    // 5 px and 10 px off High's centre but still on it, so the recorded position must be the
    // pointer's and not the element's.
    tw.Tap(275, 690);
    EXPECT_EQ(Input::mousePosition(), Vector3(0, 0, 0)) << "queued, not yet handed out";
    tw.Step();
    ASSERT_EQ(low->pointerAtClick.size(), 1u);
    ASSERT_EQ(high->pointerAtClick.size(), 1u);
    EXPECT_EQ(low->pointerAtClick[0], Vector3(270, 480, 0)) << "its own tap, not the last one queued";
    EXPECT_EQ(high->pointerAtClick[0], Vector3(275, 690, 0));
    EXPECT_EQ(low->heldAtDown, std::vector<bool>{true});
    // Held is true inside the press and false again once both releases have been handed out.
    EXPECT_FALSE(Input::pointerHeld());
}

TEST(EventsFromData, AButtonsActionListCallsTheMethodsNamedInTheScene) {
    testing_support::TestWorld tw;
    Input::SetScreenSize(540, 960);
    // The particle system neither plays on awake nor emits over time, so the 5 particles counted
    // at the end can come only from the click's Emit with its argument 5.
    ASSERT_TRUE(tw.LoadJson(R"({"objects": [
        {"name": "Sparks", "id": "sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 0}]},
        {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
            {"name": "Button", "components": [
                {"type": "RectTransform", "sizeDelta": [400, 200]},
                {"type": "Image"},
                {"type": "ColorOnPress", "clickedColor": [1, 0, 0, 1],
                 "onClick": [{"target": "#sparks", "component": "ParticleSystem", "method": "Emit", "arg": 5}]}]}]}]})"));
    tw.Step();
    // Press and release are given to separate frames so the pressed colour can be seen; a tap in
    // one frame would already show the clicked one.
    tw.Press(270, 480);
    tw.Step();
    EXPECT_EQ(tw.Find("Button")->GetComponent<Image>()->color(), tw.Find("Button")->GetComponent<ColorOnPress>()->pressedColor)
        << "held";
    tw.Release(270, 480);
    tw.Step();
    EXPECT_EQ(tw.Find("Sparks")->GetComponent<ParticleSystem>()->particleCount(), 5);
    EXPECT_EQ(tw.Find("Button")->GetComponent<Image>()->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(tw.Find("Button")->GetComponent<ColorOnPress>()->clicks(), 1);
}

}  // namespace
