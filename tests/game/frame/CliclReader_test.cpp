// The tap reader: at most one click per click delay of real time, at every time scale.
#include "game/frame/CliclReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/Handlers.h"
#include "tests/game/frame/FrameFixture.h"

namespace {

using namespace game;

// Presses on the tap reader come out as clicks on a static input channel, and this component
// records the position of each one. Most tests call the reader directly in a tiny scene and use
// steps of 0.01 s to set the real time between presses. The last one sends a tap through the whole
// world in a real level. The log has to exist before the press, since it hears only the clicks
// raised while it is subscribed.
class ClickLog : public engine::Component {
public:
    void Awake() override { InputHandlers::ClickEvent.Subscribe(this, &ClickLog::OnClick); }
    void OnDestroy() override { InputHandlers::ClickEvent.Unsubscribe(this, &ClickLog::OnClick); }
    void OnClick(engine::Vector3 position) { clicks.push_back(position); }
    std::vector<engine::Vector3> clicks;
};

class CliclReaderTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.LoadJson(R"({"name": "Taps", "objects": [
            {"name": "TapArea", "components": [{"type": "CliclReader"}]}]})"));
        reader = world.Find("TapArea")->GetComponent<CliclReader>();
        log = engine::GameObject::Create("ClickLog")->AddComponent<ClickLog>();
        // Lets 0.1 s pass so that the scene is running before the first press.
        world.Step(10, 0.01);
    }
    // Calls the reader's handler directly, so neither the hit test on the tap area nor a further
    // frame is involved.
    void Press(float x, float y) { reader->OnPointerDown(engine::PointerEventData{{x, y}}); }

    CliclReader* reader = nullptr;
    ClickLog* log = nullptr;
};

struct TapCase {
    int framesApart;  // of 0.01 s real time
    float timeScale;
    size_t clicks;
};

class TapGap : public CliclReaderTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapGap, TakesOnePressPerClickDelayOfRealTime) {
    // At scale 0 game time stands still, so the second press after 5 frames can be taken only if
    // the delay is counted in real time.
    engine::Time::timeScale(GetParam().timeScale);
    Press(10, 20);
    world.Step(GetParam().framesApart, 0.01);
    Press(30, 40);
    EXPECT_EQ(log->clicks.size(), GetParam().clicks);
}

// The delay is 0.05 s. Three frames are 0.03 s, so the second press is dropped; five are exactly
// 0.05 s and it is taken, so the limit itself counts as late enough.
INSTANTIATE_TEST_SUITE_P(DefaultDelay, TapGap,
                         ::testing::Values(TapCase{3, 1.5f, 1}, TapCase{5, 1.5f, 2}, TapCase{3, 0.0f, 1},
                                           TapCase{5, 0.0f, 2}));

TEST_F(CliclReaderTest, TheClickCarriesThePressPositionWithZeroDepth) {
    Press(12, 34);
    ASSERT_EQ(log->clicks.size(), 1u);
    EXPECT_EQ(log->clicks[0], engine::Vector3(12, 34, 0));
}

TEST_F(CliclReaderTest, AScenesFirstPressIsAlwaysTaken) {
    // The next allowed time starts at 0, which has already passed by the first press, so no delay
    // applies to it.
    EXPECT_FLOAT_EQ(reader->_timeNextClick, 0.0f);
    EXPECT_FLOAT_EQ(reader->_clickDelay, 0.05f);
    Press(1, 1);
    EXPECT_EQ(log->clicks.size(), 1u);
}

TEST(CliclReaderScene, APressOnTheTapAreaOfALevelBecomesOneClick) {
    testing_support::TestWorld world{frame_test::kTestAssets};
    ASSERT_TRUE(world.Load("RouteWalk"));
    auto* log = engine::GameObject::Create("ClickLog")->AddComponent<ClickLog>();
    world.Step();
    world.Tap(100, 700);
    // The tap is delivered during this frame, and one tap must give exactly one click, with its
    // screen position unchanged.
    world.Step();
    ASSERT_EQ(log->clicks.size(), 1u);
    EXPECT_EQ(log->clicks[0], engine::Vector3(100, 700, 0));
}

}  // namespace
