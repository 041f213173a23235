// The sound card in the browser, through Web Audio: a script processor pulls stereo frames from
// the mixer on the page's own thread. Browsers start audio only after a touch or a click, so the
// context is resumed on the first one. Built only for the browser.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Mixer.h"

namespace {

engine::Mixer* webMixer = nullptr;
std::vector<float> webFrames;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE float* tetherline_audio_fill(int frames) {
    webFrames.assign(size_t(frames) * 2, 0.0f);
    if (webMixer) webMixer->Mix(webFrames.data(), frames);
    return webFrames.data();
}

// 0 when the browser has no Web Audio; the context runs at `rate` where the browser allows it.
EM_JS(int, tetherline_audio_open, (int rate), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try { ctx = new Context({ sampleRate: rate }); } catch (e) { return 0; }
    var node = ctx.createScriptProcessor(1024, 0, 2);
    node.onaudioprocess = function(e) {
        var n = e.outputBuffer.length;
        var at = _tetherline_audio_fill(n) >> 2;
        var left = e.outputBuffer.getChannelData(0), right = e.outputBuffer.getChannelData(1);
        for (var i = 0; i < n; ++i) { left[i] = HEAPF32[at + 2 * i]; right[i] = HEAPF32[at + 2 * i + 1]; }
    };
    node.connect(ctx.destination);
    var resume = function() { if (ctx.state !== 'running') ctx.resume(); };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(t) {
        document.addEventListener(t, resume, { capture: true, passive: true });
    });
    Module.tetherlineAudio = { ctx: ctx, node: node };
    return 1;
});

EM_JS(void, tetherline_audio_close, (), {
    var a = Module.tetherlineAudio;
    if (!a) return;
    a.node.disconnect();
    a.ctx.close();
    Module.tetherlineAudio = null;
});

namespace engine {

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, std::string& error) {
    if (!tetherline_audio_open(mixer.sampleRate())) {
        error = "this browser has no Web Audio";
        return nullptr;
    }
    webMixer = &mixer;
    return std::unique_ptr<AudioDevice>(new AudioDevice(1));
}

AudioDevice::~AudioDevice() {
    tetherline_audio_close();
    webMixer = nullptr;
}

}  // namespace engine
#endif
