// The browser build plays through Web Audio instead (AudioDeviceWeb.cpp).
#ifndef __EMSCRIPTEN__
#include <SDL.h>

#include <cstdio>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace engine {
namespace {

/// While alive, the process's stderr goes nowhere. The sound libraries under SDL (ALSA above all)
/// print a dozen lines of their own when a machine has no sound card; the game says it in one.
class QuietStderr {
public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        ::dup2(saved_, 2);
        ::close(saved_);
    }

private:
    int saved_ = -1;
#endif
};

void Pull(void* user, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(user);
    mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, std::string& error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms at 44.1 kHz: a tap is heard at once
    want.callback = Pull;
    want.userdata = &mixer;
    // No changes allowed: SDL converts to whatever the card takes, so the mixer keeps one format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<AudioDevice>(new AudioDevice(id));
}

AudioDevice::~AudioDevice() {
    SDL_CloseAudioDevice(id_);  // waits for a callback under way
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine

#endif
