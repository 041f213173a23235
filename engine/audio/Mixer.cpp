/*
 * Sums the playing voices into interleaved stereo frames and keeps a count of the output frames
 * passed. Play, Stop and the setters change shared state under one mutex, and Mix and Skip take
 * the same mutex before handing over to Advance. Advance moves each voice by its own step, either
 * making samples or only moving the position, then drops the voices whose fade has reached 0. That
 * fade is the single sign of an ended voice, whether it was stopped or ran out.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A stopped voice fades out over this many output frames instead of clicking off.
constexpr float kStopFadeFrames = 256.0f;
// Below this level the sum passes untouched; above it a soft knee keeps peaks under full scale.
constexpr float kKnee = 0.8f;

// The knee joins without a jump, since tanh starts at 0 with slope 1. A sum of 1.0 gives over = 1
// and comes out near 0.8 + 0.2 × 0.76 = 0.95; the sign is kept.
float Limit(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    const float over = (a - kKnee) / (1.0f - kKnee);
    return std::copysign(kKnee + (1.0f - kKnee) * std::tanh(over), x);
}

}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(std::max(1, sampleRate)) {
    // Reserved once, so mixing on the device's thread never allocates.
    voices_.reserve(kMaxVoices);
    starts_.reserve(kKeptStarts);
}

VoiceId Mixer::Play(const VoiceDef& def) {
    // An empty clip would leave a loop wrapping by a length of 0. The negated test also turns away
    // a NaN pitch.
    if (!def.clip || def.clip->frames() == 0 || def.clip->sampleRate <= 0 || !(def.pitch > 0)) return 0;
    std::lock_guard lock(mutex_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // The oldest one-shot gives way; loops (the music) are kept while there are others.
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.def.loop; });
        // New voices go to the back and removals keep the order, so the first match is the oldest.
        // It is cut at once, without a fade.
        voices_.erase(oldest == voices_.end() ? voices_.begin() : oldest);
    }
    Voice v;
    v.def = def;
    // Shared by every mixer and atomic, because mutex_ guards only this one. Counting starts at 1,
    // as 0 means no voice.
    static std::atomic<VoiceId> next{1};
    v.id = next++;
    voices_.push_back(std::move(v));
    if (starts_.size() >= kKeptStarts) starts_.erase(starts_.begin());
    // framesDone_ is the index of the next frame to be made, which is where this voice will begin.
    starts_.push_back({def.name, framesDone_});
    return voices_.back().id;
}

void Mixer::Stop(VoiceId voice) {
    std::lock_guard lock(mutex_);
    // Fading starts just below 1, and that is what marks the voice as stopping. The test on fade
    // keeps a second Stop from starting the fade over.
    for (Voice& v : voices_)
        if (v.id == voice && v.fade >= 1.0f) v.fade = 1.0f - 1.0f / kStopFadeFrames;
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.fade >= 1.0f) v.fade = 1.0f - 1.0f / kStopFadeFrames;
}

bool Mixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(mutex_);
    // A stopped voice still counts until its fade has run out and Advance has removed it.
    return voice != 0 && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

int Mixer::VoiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::SetTimeScale(float scale) {
    std::lock_guard lock(mutex_);
    // A negative scale is held at 0, so positions never run backwards.
    timeScale_ = std::max(0.0f, scale);
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

int64_t Mixer::framesDone() const {
    std::lock_guard lock(mutex_);
    return framesDone_;
}

std::vector<Mixer::Start> Mixer::Starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

// Clip frames to move per output frame: a 22050 Hz clip on a 44100 Hz mixer at pitch 1 and time
// scale 0.5 steps by 0.25.
double Mixer::StepOf(const Voice& v) const {
    const double clock = v.def.clock == AudioClock::Game ? timeScale_ : 1.0;
    return double(v.def.clip->sampleRate) / double(sampleRate_) * v.def.pitch * clock;
}

void Mixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    std::lock_guard lock(mutex_);
    Advance(frames, out);
}

void Mixer::Skip(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    Advance(frames, nullptr);
}

// The caller must hold mutex_. A null `out` means skipping.
void Mixer::Advance(int frames, float* out) {
    for (Voice& v : voices_) {
        const double step = StepOf(v);
        if (step <= 0.0) {
            // A game-clock voice at time scale 0 stands still and is silent; a stop still fades it.
            if (v.fade < 1.0f) v.fade -= float(frames) / kStopFadeFrames;
            continue;
        }
        if (out) MixVoice(v, step, frames, out);
        else SkipVoice(v, step, frames);
    }
    // Removal waits until the loop is over, since erasing inside it would upset the iteration.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.fade <= 0.0f; }),
                  voices_.end());
    // Limiting comes after all voices are summed, because it is the total that may pass full
    // scale.
    if (out)
        for (int i = 0; i < 2 * frames; ++i) out[i] = Limit(out[i]);
    framesDone_ += frames;
}

void Mixer::MixVoice(Voice& v, double step, int frames, float* out) {
    const ClipSamples& clip = *v.def.clip;
    const int64_t length = clip.frames();
    const float gain = v.def.volume * master_;
    for (int f = 0; f < frames; ++f) {
        if (v.fade <= 0.0f) break;
        // The last frame has no next one to blend towards, so a one-shot ends on reaching it.
        if (!v.def.loop && v.position >= double(length - 1)) {
            v.fade = 0.0f;
            break;
        }
        const int64_t i0 = static_cast<int64_t>(v.position);
        // A loop blends its last frame into its first: with 100 frames, position 99.5 mixes frames
        // 99 and 0 equally.
        const int64_t i1 = i0 + 1 < length ? i0 + 1 : (v.def.loop ? 0 : i0);
        const float t = static_cast<float>(v.position - double(i0));
        const float g = gain * v.fade;
        if (clip.channels == 1) {
            const float s = clip.samples[i0] + (clip.samples[i1] - clip.samples[i0]) * t;
            out[2 * f] += s * g;
            out[2 * f + 1] += s * g;
        } else {
            const float* a = &clip.samples[2 * i0];
            const float* b = &clip.samples[2 * i1];
            out[2 * f] += (a[0] + (b[0] - a[0]) * t) * g;
            out[2 * f + 1] += (a[1] + (b[1] - a[1]) * t) * g;
        }
        if (v.fade < 1.0f) v.fade -= 1.0f / kStopFadeFrames;
        v.position += step;
        // Taking the remainder keeps the fraction, so the loop stays in time, and it copes with a
        // step longer than the clip.
        if (v.def.loop && v.position >= double(length)) v.position = std::fmod(v.position, double(length));
    }
}

void Mixer::SkipVoice(Voice& v, double step, int frames) {
    // In one go what MixVoice does frame by frame: headless runs pay per voice, not per sample.
    const int64_t length = v.def.clip->frames();
    // This may fall below 0, which Advance treats like 0.
    if (v.fade < 1.0f) v.fade -= float(frames) / kStopFadeFrames;
    v.position += step * frames;
    if (v.def.loop) v.position = std::fmod(v.position, double(length));
    else if (v.position >= double(length - 1)) v.fade = 0.0f;
}

}  // namespace engine
