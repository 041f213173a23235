#pragma once
// A sound clip: 16-bit PCM samples read from a WAV file, kept as floats. The samples are shared
// with the voices playing them, so a clip may leave the asset store while it still sounds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct ClipSamples {
    int sampleRate = 0;          // frames per second; usually 22050
    int channels = 1;            // 1 mono, 2 interleaved left/right
    std::vector<float> samples;  // -1..1, channels × frames
    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

class AudioClip : public Object {
public:
    explicit AudioClip(std::shared_ptr<const ClipSamples> data) : data_(std::move(data)) {}
    const std::shared_ptr<const ClipSamples>& data() const { return data_; }
    /// Seconds at the clip's own rate.
    float length() const { return data_->sampleRate > 0 ? float(data_->frames()) / float(data_->sampleRate) : 0.0f; }

    /// Reads a RIFF WAV of 16-bit PCM, mono or stereo; false with `error` for anything else.
    static bool ReadWav(const std::string& bytes, ClipSamples& out, std::string& error);
    /// The asset store's loader for ".wav" files.
    static Object* LoadFile(const std::string& file, std::string& error);

private:
    std::shared_ptr<const ClipSamples> data_;
};

}  // namespace engine
