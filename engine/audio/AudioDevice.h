#pragma once
// The sound card, through SDL2: its callback pulls stereo frames from a mixer on SDL's audio
// thread. The only file of engine/audio that knows SDL.
#include <memory>
#include <string>

namespace engine {

class Mixer;

class AudioDevice {
public:
    /// Opens the default output at the mixer's rate, playing at once; null with `error` when the
    /// system has no usable device. The mixer must outlive the device.
    static std::unique_ptr<AudioDevice> Open(Mixer& mixer, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

private:
    explicit AudioDevice(unsigned id) : id_(id) {}
    unsigned id_;
};

}  // namespace engine
