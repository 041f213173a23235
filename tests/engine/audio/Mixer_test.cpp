// Clips and the mixer with no device: WAV reading and its bad files, where a voice's first sample
// lands, game-clock voices slowed and held by the time scale while real-clock ones are not, loops,
// stops without clicks, the voice cap, the limiter; and the world's sound, captured frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/support/TestWorld.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// --- WAV bytes -----------------------------------------------------------------------------

void Put16(std::string& b, uint16_t v) {
    // Low byte first, as RIFF files want it: 0x1234 is written as 34 12. Writing the bytes one by
    // one makes this hold on any machine.
    b += char(v & 0xff);
    b += char(v >> 8);
}
void Put32(std::string& b, uint32_t v) {
    Put16(b, uint16_t(v & 0xffff));
    Put16(b, uint16_t(v >> 16));
}

// Builds a RIFF file with a 16-byte format chunk and a data chunk. The arguments after the samples
// change what the header claims, while the samples are written as 16-bit values regardless. That
// is how the tests below get files that claim to be 8-bit or float.
std::string Wav(const std::vector<int16_t>& samples, int channels = 1, int rate = 22050, int bits = 16,
                int format = 1) {
    std::string fmt, data;
    Put16(fmt, uint16_t(format));
    Put16(fmt, uint16_t(channels));
    Put32(fmt, uint32_t(rate));
    Put32(fmt, uint32_t(rate * channels * bits / 8));
    Put16(fmt, uint16_t(channels * bits / 8));
    Put16(fmt, uint16_t(bits));
    for (int16_t s : samples) Put16(data, uint16_t(s));
    std::string b = "RIFF";
    // The RIFF size leaves out its own 8 bytes of tag and size. Four samples give 4 + 8 + 16 + 8 +
    // 8 = 44, in a file of 52 bytes.
    Put32(b, uint32_t(4 + 8 + fmt.size() + 8 + data.size()));
    b += "WAVE";
    b += "fmt ";
    Put32(b, uint32_t(fmt.size()));
    b += fmt;
    b += "data";
    Put32(b, uint32_t(data.size()));
    return b + data;
}

/// A mono clip of `frames` frames, all at `level`, at the mixer's own rate unless told.
std::shared_ptr<const ClipSamples> Flat(int frames, float level = 0.5f, int rate = 44100) {
    auto c = std::make_shared<ClipSamples>();
    c->sampleRate = rate;
    c->samples.assign(frames, level);
    return c;
}

VoiceDef Voice(std::shared_ptr<const ClipSamples> clip, AudioClock clock = AudioClock::Game, bool loop = false) {
    VoiceDef v;
    v.clip = std::move(clip);
    v.name = "clip";
    v.clock = clock;
    v.loop = loop;
    return v;
}

std::vector<float> MixFrames(Mixer& m, int frames) {
    // Two floats a frame, left then right, so frame i starts at index 2 * i.
    std::vector<float> out(2 * frames);
    m.Mix(out.data(), frames);
    return out;
}

/// Frames of a stereo buffer whose left sample is not silent.
int Sounding(const std::vector<float>& stereo) {
    int n = 0;
    // Steps over the right-hand samples; the comparison adds 1 or 0. The small threshold keeps
    // rounding noise from counting as sound.
    for (size_t i = 0; i < stereo.size(); i += 2) n += std::fabs(stereo[i]) > 1e-6f;
    return n;
}

TEST(Wav, Reads16BitMonoAndStereoAsFloats) {
    ClipSamples mono;
    std::string error;
    ASSERT_TRUE(AudioClip::ReadWav(Wav({0, 16384, -32768, 32767}), mono, error)) << error;
    EXPECT_EQ(mono.sampleRate, 22050);
    EXPECT_EQ(mono.channels, 1);
    ASSERT_EQ(mono.frames(), 4);
    // Samples are divided by 32768: 16384 gives 0.5 and -32768 gives exactly -1.
    EXPECT_FLOAT_EQ(mono.samples[1], 0.5f);
    EXPECT_FLOAT_EQ(mono.samples[2], -1.0f);

    ClipSamples stereo;
    // Five samples on two channels make two whole frames, and the 7 is left without a partner.
    ASSERT_TRUE(AudioClip::ReadWav(Wav({100, -100, 200, -200, 7}, 2, 44100), stereo, error)) << error;
    EXPECT_EQ(stereo.channels, 2);
    EXPECT_EQ(stereo.frames(), 2) << "a half frame at the end is dropped";
}

TEST(Wav, RefusesWhatItCannotReadWithAReason) {
    std::string cut = Wav({1, 2, 3, 4});
    // The data chunk still claims 8 bytes, but 4 are left.
    cut.resize(cut.size() - 4);  // the data chunk says more than the file holds
    std::string dataFirst = "RIFF";
    Put32(dataFirst, 16);
    dataFirst += "WAVEdata";
    Put32(dataFirst, 0);
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a RIFF WAVE"},
        {"another format", "RIFF\x04\0\0\0AVI ", "not a RIFF WAVE"},
        {"8-bit", Wav({1, 2}, 1, 22050, 8), "only 16-bit PCM"},
        {"float", Wav({1, 2}, 1, 22050, 16, 3), "only 16-bit PCM"},
        {"six channels", Wav({1, 2, 3, 4, 5, 6}, 6), "unsupported layout"},
        {"cut short", cut, "runs past the end"},
        {"data before format", dataFirst, "before the format"},
    };
    for (const auto& c : cases) {
        ClipSamples out;
        std::string error;
        EXPECT_FALSE(AudioClip::ReadWav(c.bytes, out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Mixer, AVoiceBeginsOnTheFirstFrameOfTheNextMixAndIsListedThere) {
    Mixer m(44100);
    // Moves the mixer's own count to 100. The voice must then sound from the first sample of the
    // next buffer, while Starts gives its place as 100, counted from the mixer's beginning and not
    // from the buffer's.
    MixFrames(m, 100);
    ASSERT_NE(m.Play(Voice(Flat(50))), 0u);
    auto out = MixFrames(m, 100);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f) << "mono plays on both sides";
    EXPECT_EQ(Sounding(out), 49) << "a clip of 50 frames is 49 steps of interpolation long";
    EXPECT_EQ(m.VoiceCount(), 0) << "finished voices leave";
    ASSERT_EQ(m.Starts().size(), 1u);
    EXPECT_EQ(m.Starts()[0].frame, 100);
    EXPECT_EQ(m.Play(Voice(Flat(0))), 0u) << "an empty clip starts nothing";
}

TEST(Mixer, GameVoicesFollowTheTimeScaleAndRealVoicesDoNot) {
    const struct {
        float scale;
        int gameFrames;  // frames a 1001-frame clip sounds
    } cases[] = {{1.0f, 1000}, {0.5f, 2000}, {0.25f, 4000}, {2.0f, 500}};
    // A clip of 1001 frames has 1000 steps between its frames. A game voice moves on by the time
    // scale for each output frame, so at 0.25 it sounds for 1000 / 0.25 = 4000 frames. The buffer
    // of 5000 is longer than the slowest case, so the whole clip fits in it.
    for (const auto& c : cases) {
        Mixer game(44100), real(44100);
        game.SetTimeScale(c.scale);
        real.SetTimeScale(c.scale);
        game.Play(Voice(Flat(1001)));
        real.Play(Voice(Flat(1001), AudioClock::Real));
        EXPECT_EQ(Sounding(MixFrames(game, 5000)), c.gameFrames) << "time scale " << c.scale;
        EXPECT_EQ(Sounding(MixFrames(real, 5000)), 1000) << "time scale " << c.scale;
    }
    // A clip at half the mixer's rate is resampled: twice as many output frames.
    Mixer m(44100);
    // The voice moves 22050 / 44100 = 0.5 clip frames for each output frame, and 1000 / 0.5 =
    // 2000.
    m.Play(Voice(Flat(1001, 0.5f, 22050)));
    EXPECT_EQ(Sounding(MixFrames(m, 5000)), 2000);
}

TEST(Mixer, AtTimeScaleZeroAGameVoiceHoldsSilentAndGoesOnWhereItStood) {
    Mixer m(44100);
    m.Play(Voice(Flat(1001)));
    EXPECT_EQ(Sounding(MixFrames(m, 300)), 300);
    m.SetTimeScale(0);
    // The voice is silent but keeps its place and its slot, so it must not be taken for a finished
    // one.
    EXPECT_EQ(Sounding(MixFrames(m, 3000)), 0);
    EXPECT_EQ(m.VoiceCount(), 1);
    m.SetTimeScale(1);
    // 300 of the 1000 steps were played before the hold, so 700 are left. Any movement during the
    // held 3000 frames would make this number smaller.
    EXPECT_EQ(Sounding(MixFrames(m, 3000)), 700);

    // Stopped while held, it still goes (time scale 0 must not keep dead voices for ever).
    const VoiceId held = m.Play(Voice(Flat(1001)));
    m.SetTimeScale(0);
    m.Stop(held);
    // Longer than the fade after a stop, which the loop test below puts under 300 frames. The fade
    // has to run on output frames, because the voice's place in the clip does not move at time
    // scale 0.
    MixFrames(m, 300);
    EXPECT_FALSE(m.IsPlaying(held));
}

TEST(Mixer, SkipMovesVoicesOnExactlyAsMixDoes) {
    Mixer mixed(44100), skipped(44100);
    auto clip = std::make_shared<ClipSamples>();
    clip->sampleRate = 22050;
    // A ramp gives each place in the clip its own value, so a voice that is slightly off shows up
    // in the samples. A flat clip would hide it.
    for (int i = 0; i < 2000; ++i) clip->samples.push_back(float(i) / 2000.0f);
    mixed.SetTimeScale(0.7f);
    skipped.SetTimeScale(0.7f);
    mixed.Play(Voice(clip));
    skipped.Play(Voice(clip));
    // Each output frame moves the voice by 0.5 * 0.7 = 0.35 clip frames. After 777 frames it
    // stands at 271.95, between two clip frames, so the fraction has to be carried over by Skip as
    // well.
    MixFrames(mixed, 777);
    skipped.Skip(777);
    EXPECT_EQ(skipped.framesDone(), 777);
    const auto a = MixFrames(mixed, 500), b = MixFrames(skipped, 500);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-5) << "frame " << i / 2;
    // A clip that ends inside the skipped stretch is gone after it, as after the same mix.
    mixed.Skip(5000);
    EXPECT_EQ(mixed.VoiceCount(), 0);
}

TEST(Mixer, LoopsWrapAndAStoppedVoiceFadesOutInsteadOfClicking) {
    Mixer m(44100);
    const VoiceId loop = m.Play(Voice(Flat(100, 0.8f), AudioClock::Real, true));
    // The clip wraps many times in this stretch, and not one frame may be silent where its end
    // meets its beginning.
    EXPECT_EQ(Sounding(MixFrames(m, 10000)), 10000);
    m.Stop(loop);
    auto tail = MixFrames(m, 1000);
    float largestStep = 0;
    // Measures the largest jump between neighbouring left samples. Cutting the voice off at once
    // would jump by 0.8, which is heard as a click. A fade that loses less than 0.01 a frame needs
    // more than 80 frames, and the bounds below ask for 200 to 300, about 5 to 7 ms.
    for (size_t i = 2; i < tail.size(); i += 2) largestStep = std::max(largestStep, std::fabs(tail[i] - tail[i - 2]));
    EXPECT_LT(largestStep, 0.01f);
    EXPECT_GT(Sounding(tail), 200);
    EXPECT_LT(Sounding(tail), 300);
    EXPECT_FALSE(m.IsPlaying(loop));
}

TEST(Mixer, TheOldestOneShotMakesWayForANewVoiceAndTheLoopStays) {
    Mixer m(44100);
    const VoiceId music = m.Play(Voice(Flat(100), AudioClock::Real, true));
    std::vector<VoiceId> shots;
    // Counts from 1 because the music already holds one place. Nothing is mixed in this test, so
    // no voice can end by itself and free a place.
    for (int i = 1; i < Mixer::kMaxVoices; ++i) shots.push_back(m.Play(Voice(Flat(100000))));
    EXPECT_EQ(m.VoiceCount(), Mixer::kMaxVoices);
    // One voice too many. The music is older than every shot, but being a loop it is passed over,
    // and shots.front() goes instead.
    const VoiceId newest = m.Play(Voice(Flat(100000)));
    EXPECT_EQ(m.VoiceCount(), Mixer::kMaxVoices);
    EXPECT_TRUE(m.IsPlaying(music));
    EXPECT_FALSE(m.IsPlaying(shots.front()));
    EXPECT_TRUE(m.IsPlaying(shots.back()));
    EXPECT_TRUE(m.IsPlaying(newest));
}

TEST(Mixer, ManyLoudVoicesStayUnderFullScaleAndMasterZeroIsSilence) {
    Mixer m(44100);
    for (int i = 0; i < 10; ++i) m.Play(Voice(Flat(1000, 0.9f)));
    auto loud = MixFrames(m, 100);
    // Ten voices at 0.9 add up to 9. The limiter must bring that to 1 or less, yet keep it above
    // 0.95, so turning everything far down would fail too. The clips have no negative samples, so
    // the largest value is enough to look at.
    EXPECT_LE(*std::max_element(loud.begin(), loud.end()), 1.0f);
    EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 0.95f);
    m.SetMasterVolume(0);
    EXPECT_EQ(Sounding(MixFrames(m, 100)), 0);
    EXPECT_EQ(m.VoiceCount(), 10) << "silenced, not stopped";
    m.SetMasterVolume(1);
    // The three mixes take 300 frames at most and the clips last 999, so the voices are still
    // there to be heard when the volume returns.
    EXPECT_EQ(Sounding(MixFrames(m, 100)), 100);
}

// --- the world's sound ---------------------------------------------------------------------

class WorldAudio : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tetherline_audio_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "sounds");
        fs::create_directories(dir_ / "scenes");
        // At 22050 samples a second, 2206 samples are 2205 steps, or exactly 0.1 s, which makes
        // 4410 frames at 44100. The level 8192 reads back as 0.25. The tests below count on both
        // numbers.
        std::ofstream(dir_ / "sounds" / "Tone.wav", std::ios::binary) << Wav(std::vector<int16_t>(2206, 8192));
        std::ofstream(dir_ / "sounds" / "Broken.wav", std::ios::binary) << "RIFF";
        world_ = std::make_unique<testing_support::TestWorld>(dir_.string());
        // Capturing starts before the first step, so index 0 of the captured sound is the world's
        // first frame.
        audio().StartCapture();
    }
    void TearDown() override {
        // Muting is switched through Audio and not through the world, so it is undone here and
        // cannot carry over to the next test. The world goes before the folder it reads from.
        Audio::SetMuted(false);
        world_.reset();
        fs::remove_all(dir_);
    }
    AudioSystem& audio() { return world_->world().System<AudioSystem>(); }

    fs::path dir_;
    std::unique_ptr<testing_support::TestWorld> world_;
};

TEST_F(WorldAudio, EachFrameMixesItsRealTimeAndAClipStartsAtTheFrameItWasPlayed) {
    world_->Step(3);  // 3 × 735 frames at 60 frames a second
    ASSERT_NE(Audio::Play("sounds/Tone"), 0u);
    world_->Step(10);
    const auto& out = audio().Captured();
    // 13 steps of 44100 / 60 = 735 frames with two samples each. The next two checks look at the
    // last left sample of the third step, still silent, and the first of the fourth, where the
    // clip begins.
    ASSERT_EQ(out.size(), 2u * 13 * 735);
    EXPECT_EQ(out[2 * (3 * 735 - 1)], 0.0f);
    EXPECT_NEAR(out[2 * 3 * 735], 0.25f, 1e-4);
    EXPECT_EQ(Sounding(out), 4410) << "0.1 s of clip";
    EXPECT_EQ(audio().mixer().Starts().at(0).name, "sounds/Tone");
}

TEST_F(WorldAudio, TheWorldsTimeScaleSlowsGameClipsAndLeavesRealOnes) {
    Time::timeScale(0.5f);
    Audio::Play("sounds/Tone");
    world_->Step(30);
    // At half speed the 4410 frames stretch to 8820. The 30 steps give 22050 frames, so the clip
    // has ended before the second one starts.
    EXPECT_EQ(Sounding(audio().Captured()), 8820);
    SoundDef real;
    real.clock = AudioClock::Real;
    // Marks where the second half of the capture begins, so that the game clip's frames are not
    // counted again. The time scale is still 0.5 there.
    const size_t from = audio().Captured().size();
    Audio::Play("sounds/Tone", real);
    world_->Step(30);
    EXPECT_EQ(Sounding({audio().Captured().begin() + from, audio().Captured().end()}), 4410);
}

TEST_F(WorldAudio, ARestartWithinItsMinimumIntervalIsDropped) {
    SoundDef def;
    def.minInterval = 0.1f;
    EXPECT_NE(Audio::Play("sounds/Tone", def), 0u);
    EXPECT_EQ(Audio::Play("sounds/Tone", def), 0u);
    world_->Step(5);  // 0.083 s
    // Refused at 5 / 60 = 0.083 s. This refusal must not start the interval anew, or the try one
    // step later, 0.1 s after the first play, would be dropped too.
    EXPECT_EQ(Audio::Play("sounds/Tone", def), 0u);
    world_->Step(1);
    EXPECT_NE(Audio::Play("sounds/Tone", def), 0u);
    EXPECT_NE(Audio::Play("sounds/Tone"), 0u) << "no interval, no limit";
}

TEST_F(WorldAudio, AMissingOrBrokenClipIsReportedOncePerPathAndPlaysNothing) {
    // Asking again must not log again, so a sound played every frame cannot flood the log. Each
    // path gets its own line, and the counts below would be 3 without this.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Audio::Play("sounds/Nowhere"), 0u);
        EXPECT_EQ(Audio::Play("sounds/Broken"), 0u);
    }
    EXPECT_EQ(Log::Errors("audio: sounds/Nowhere"), 1);
    EXPECT_EQ(Log::Errors("audio: sounds/Broken"), 1);
    EXPECT_EQ(Log::Errors("not a RIFF WAVE"), 1);
}

TEST_F(WorldAudio, MutedNothingStartsAndWhatPlayedGoesSilent) {
    SoundDef loop;
    // A loop, because the 0.1 s clip would have ended by itself during the 30 steps and the
    // silence would prove nothing.
    loop.loop = true;
    const VoiceId music = Audio::Play("sounds/Tone", loop);
    world_->Step(2);
    EXPECT_GT(Sounding(audio().Captured()), 0);
    Audio::SetMuted(true);
    const size_t from = audio().Captured().size();
    EXPECT_EQ(Audio::Play("sounds/Tone"), 0u);
    world_->Step(30);
    // Counted from the moment of muting, so not even a short fade may be heard. Unlike a master
    // volume of 0, muting also ends the voice.
    EXPECT_EQ(Sounding({audio().Captured().begin() + from, audio().Captured().end()}), 0);
    EXPECT_FALSE(Audio::IsPlaying(music));
}

TEST(Audio, OutsideAWorldOrInAWorldWithoutSoundNothingPlaysAndNoSystemIsMade) {
    // No world exists yet at this point, so these calls must get by without one.
    EXPECT_EQ(Audio::Play("sounds/UiTap"), 0u);
    Audio::StopAll();
    EXPECT_FALSE(Audio::IsPlaying(1));
    // Made inside a frame phase it would join the systems the world is walking.
    testing_support::TestWorld world;
    EXPECT_EQ(Audio::Play("sounds/UiTap"), 0u);
    EXPECT_EQ(world.world().FindSystem<AudioSystem>(), nullptr);
}

}  // namespace
