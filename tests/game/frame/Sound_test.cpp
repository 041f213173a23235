// The game's sound, mixed into a buffer with no device: a scripted second of sound moments, each
// starting at the frame it was played and the game's slowed by slow motion while the interface's
// are not; the real moments of a level (the first tap, the slow motion of an aim, the hook's shot,
// rope and catch); --mute and the stored setting silencing it; the start panel's speaker switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/ScreenPoint.h"
#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/frame/FlySettings.h"
#include "game/frame/Handlers.h"
#include "game/frame/Sound.h"
#include "game/grapple/Grapple.h"
#include "game/grapple/Hook.h"
#include "game/player/Player.h"
#include "game/player/PlayerAim.h"
#include "game/ui/SoundToggle.h"
#include "tests/game/frame/FrameFixture.h"

namespace {

using namespace game;
using engine::Audio;
using engine::AudioSystem;
using engine::PlayerPrefs;

constexpr int kFrameSamples = AudioSystem::kSampleRate / 60;  // output frames per frame at 60 fps

/// Output frames of [from, to) whose left sample is heard.
struct Span {
    int first = -1, last = -1;
    int length() const { return first < 0 ? 0 : last - first + 1; }
};
Span Heard(const std::vector<float>& stereo, int from, int to) {
    Span s;
    for (int f = from; f < to && 2 * f < int(stereo.size()); ++f)
        if (std::fabs(stereo[2 * f]) > 1e-5f) {
            if (s.first < 0) s.first = f;
            s.last = f;
        }
    return s;
}

class GameSound : public ::testing::Test {
protected:
    void SetUp() override {
        FlySettings::ResetToDefaults();
        audio().StartCapture();
    }
    void TearDown() override { Audio::SetMuted(false); }

    AudioSystem& audio() { return world.world().System<AudioSystem>(); }
    const std::vector<float>& Captured() { return audio().Captured(); }
    std::vector<std::string> StartNames() {
        std::vector<std::string> names;
        for (const auto& s : audio().mixer().Starts()) names.emplace_back(s.name);
        return names;
    }
    int64_t StartOf(const std::string& name) {
        for (const auto& s : audio().mixer().Starts())
            if (s.name == name) return s.frame;
        return -1;
    }
    /// A moment of frame `frame` is heard from the first output frame mixed after it: that frame's
    /// own block, or the next one for moments of the end of the frame (after the frame's mix).
    void ExpectOnFrame(const std::string& name, int frame) {
        const int64_t start = StartOf(name);
        EXPECT_GE(start, int64_t(frame - 1) * kFrameSamples) << name << " before frame " << frame;
        EXPECT_LE(start, int64_t(frame) * kFrameSamples) << name << " later than a frame after frame " << frame;
    }

    /// One second at 60 frames a second: the moments are played between frames, so each lands on
    /// the first output frame of the frame that follows. Time slows to a quarter at frame 36.
    void PlayTheScript() {
        struct Cue {
            int frame;
            Sound sound;
        };
        const Cue cues[] = {{1, Sound::UiTap}, {6, Sound::HookShot}, {37, Sound::UiTap}, {42, Sound::HookShot}};
        for (int frame = 1; frame <= 60; ++frame) {
            if (frame == 36) engine::Time::timeScale(0.25f);
            for (const Cue& cue : cues)
                if (cue.frame == frame) PlaySound(cue.sound);
            world.Step();
        }
        world.StepSeconds(2.0);  // the slowed shot rings on
    }

    std::vector<frame_test::Report> reports;
    frame_test::RunStatics statics{reports};
    testing_support::TestWorld world;
};

TEST_F(GameSound, AScriptedSecondStartsEachSoundOnItsFrameAndSlowMotionSlowsOnlyTheGameOnes) {
    PlayTheScript();
    const auto starts = audio().mixer().Starts();
    ASSERT_EQ(starts.size(), 4u);
    const struct {
        const char* name;
        int frame;
    } expected[] = {{"sounds/UiTap", 1}, {"sounds/HookShot", 6}, {"sounds/UiTap", 37}, {"sounds/HookShot", 42}};
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].name, expected[i].name) << i;
        EXPECT_EQ(starts[i].frame, (expected[i].frame - 1) * kFrameSamples) << expected[i].name;
    }

    const auto& out = Captured();
    const Span tap = Heard(out, 0, 5 * kFrameSamples);
    const Span shot = Heard(out, 5 * kFrameSamples, 35 * kFrameSamples);
    const Span slowTap = Heard(out, 36 * kFrameSamples, 41 * kFrameSamples);
    const Span slowShot = Heard(out, 41 * kFrameSamples, int(out.size() / 2));
    // Each clip fades in from a zero sample, so it is heard from its first or second output frame.
    EXPECT_LE(tap.first, 1);
    EXPECT_LE(shot.first - 5 * kFrameSamples, 1);
    EXPECT_LE(slowShot.first - 41 * kFrameSamples, 4);
    ASSERT_GT(tap.length(), 0);
    EXPECT_EQ(slowTap.length(), tap.length()) << "the interface's tap plays in real time";
    // The shot's pitch varies by a few hundredths from shot to shot; a quarter of the speed is 4×.
    const double ratio = double(slowShot.length()) / shot.length();
    EXPECT_GT(ratio, 3.6);
    EXPECT_LT(ratio, 4.4);
    const double clipSeconds = engine::Assets::Load<engine::AudioClip>("sounds/HookShot")->length();
    EXPECT_NEAR(shot.length() / double(AudioSystem::kSampleRate), clipSeconds, clipSeconds * 0.05);
}

TEST_F(GameSound, MuteOnTheCommandLineOrTheStoredSettingSilencesTheSameSecond) {
    const struct {
        const char* how;
        bool muted;
        int stored;  // -1: no stored setting
    } cases[] = {{"--mute", true, -1}, {"sound switched off", false, 0}, {"both", true, 0}};
    for (const auto& c : cases) {
        testing_support::TestWorld quiet;
        Audio::SetMuted(c.muted);
        if (c.stored >= 0) PlayerPrefs::SetInt(kSoundKey, c.stored);
        quiet.world().System<AudioSystem>().StartCapture();
        for (int frame = 1; frame <= 60; ++frame) {
            if (frame % 10 == 1) PlaySound(frame < 30 ? Sound::Blow : Sound::UiTap);
            StartMusic();
            quiet.Step();
        }
        const auto& out = quiet.world().System<AudioSystem>().Captured();
        ASSERT_EQ(out.size(), 2u * 60 * kFrameSamples) << c.how;
        EXPECT_EQ(Heard(out, 0, 60 * kFrameSamples).length(), 0) << c.how;
        EXPECT_TRUE(quiet.world().System<AudioSystem>().mixer().Starts().empty()) << c.how;
        Audio::SetMuted(false);
        PlayerPrefs::DeleteKey(kSoundKey);
    }
    // Absent means on: the same script is heard.
    PlaySound(Sound::Blow);
    world.Step(10);
    EXPECT_GT(Heard(Captured(), 0, 10 * kFrameSamples).length(), 0);
}

class LevelSound : public GameSound {
protected:
    void SetUp() override {
        GameSound::SetUp();
        ASSERT_TRUE(world.Load("Level2"));
        world.Step();
        player = world.Find("Player")->GetComponent<Player>();
        toggle = engine::FindObjectOfType<SoundToggle>();
        ASSERT_TRUE(toggle);
    }
    engine::Vector2 Speaker() {
        engine::Vector2 p;
        EXPECT_TRUE(engine::ScreenPointOf(toggle->gameObject(), p));
        return p;
    }
    Player* player = nullptr;
    SoundToggle* toggle = nullptr;
};

/// The frames on which the level's moments happened.
class Moments : public engine::Component {
public:
    void Watch(Hook* hook) {
        hook->HookShootEvent.Subscribe(this, &Moments::Shot);
        hook->HookAssigned.Subscribe(this, &Moments::Caught);
    }
    void Shot() { shot = engine::Time::frameCount(); }
    void Caught() {
        if (caught < 0) caught = engine::Time::frameCount();
    }
    int shot = -1, caught = -1;
};

TEST_F(LevelSound, ALevelsMomentsSoundOnTheirFrames) {
    auto* moments = engine::GameObject::Create("Moments")->AddComponent<Moments>();
    moments->Watch(world.Find("Launcher")->GetComponent<Grapple>()->Hook());
    EXPECT_EQ(StartOf("sounds/Music"), 0) << "the music starts with the level";

    world.Tap(270, 300);
    world.Step();
    ExpectOnFrame("sounds/UiTap", engine::Time::frameCount());

    ASSERT_TRUE(world.StepUntil([&] { return player->PlayerAim()->Aim(); }, 3000));
    int slowed = -1;
    ASSERT_TRUE(world.StepUntil(
        [&] {
            if (engine::Time::timeScale() < FlySettings::DefalutTimeScale()) slowed = engine::Time::frameCount();
            return slowed > 0;
        },
        600));
    ExpectOnFrame("sounds/SlowMotion", slowed);  // the swell as time begins to slow

    world.StepSeconds(0.3);
    world.Tap(270, 480);
    ASSERT_TRUE(world.StepUntil([&] { return moments->caught > 0; }, 600));
    ASSERT_GT(moments->shot, 0);
    ExpectOnFrame("sounds/HookShot", moments->shot);
    ExpectOnFrame("sounds/RopeOut", moments->shot);
    ExpectOnFrame("sounds/HookCatch", moments->caught);
    EXPECT_LT(engine::Time::timeScale(), FlySettings::DefalutTimeScale()) << "the catch came in slow motion";
}

TEST_F(LevelSound, AWinAndADefeatEachPlayTheirOwnStingOnce) {
    const struct {
        const char* result;
        void (*raise)();
        const char* sting;
        const char* other;
    } cases[] = {{"win", &LevelHandlers::Win, "sounds/Win", "sounds/Defeat"},
                 {"defeat", &LevelHandlers::Defeat, "sounds/Defeat", "sounds/Win"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(world.Load("Level2"));
        world.Step();
        world.Tap(270, 300);
        world.Step(5);
        const size_t before = StartNames().size();
        c.raise();
        world.Step();
        const auto all = StartNames();
        const std::vector<std::string> names(all.begin() + long(before), all.end());
        EXPECT_EQ(std::count(names.begin(), names.end(), c.sting), 1) << c.result;
        EXPECT_EQ(std::count(names.begin(), names.end(), c.other), 0) << c.result;
        world.Step(40);  // past the stings' minimum interval before the next case
    }
}

TEST_F(LevelSound, TheSpeakerOnTheStartPanelSwitchesSoundOffAndOnWithoutStartingTheLevel) {
    auto* icon = toggle->_icon.get();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->sprite(), toggle->_onSprite.get());

    world.Tap(Speaker().x, Speaker().y);
    world.Step();
    EXPECT_EQ(PlayerPrefs::GetInt(kSoundKey, -1), 0) << "stored at once";
    EXPECT_EQ(icon->sprite(), toggle->_offSprite.get());
    world.Step(20);
    size_t from = Captured().size() / 2;
    world.Step(30);
    EXPECT_EQ(Heard(Captured(), int(from), int(Captured().size() / 2)).length(), 0) << "the music stopped";
    EXPECT_TRUE(world.Find("StartPanel")) << "a tap on the speaker does not start the level";

    world.Tap(Speaker().x, Speaker().y);
    world.Step();
    EXPECT_EQ(PlayerPrefs::GetInt(kSoundKey, -1), 1);
    EXPECT_EQ(icon->sprite(), toggle->_onSprite.get());
    const auto names = StartNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "sounds/Music"), 2) << "the music again";
    EXPECT_EQ(names.back(), "sounds/UiTap");
    from = Captured().size() / 2;
    world.Step(30);
    EXPECT_GT(Heard(Captured(), int(from), int(Captured().size() / 2)).length(), 0);
}

TEST_F(LevelSound, AStoredOffShowsTheSilentSpeakerAndStartsNoMusicOnTheNextLevel) {
    toggle->Toggle();
    ASSERT_TRUE(world.Load("Level3"));
    world.Step(10);
    auto* next = engine::FindObjectOfType<SoundToggle>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->_icon->sprite(), next->_offSprite.get());
    const auto names = StartNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "sounds/Music"), 1) << "only the first level's";
}

}  // namespace
