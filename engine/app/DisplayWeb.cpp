// The browser display: a WebGL2 context on the page's canvas, sized to the canvas at the device
// pixel ratio, and one pointer from touch and mouse alike. Built only for the browser.
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Display.h"
#include "engine/core/Input.h"
#include "engine/render/Gpu.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

class WebDisplay final : public Display {
public:
    ~WebDisplay() override {
        Gpu::Close();
        if (context_ > 0) emscripten_webgl_destroy_context(context_);
    }

    bool Open(std::string& error) {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.depth = EM_TRUE;
        // The renderer draws into its own multisampled target and resolves it into the canvas,
        // which must then be single-sampled.
        attrs.antialias = EM_FALSE;
        attrs.alpha = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            error = "this browser has no WebGL2";
            return false;
        }
        emscripten_webgl_make_context_current(context_);
        Resize();
        if (!Gpu::Open(error)) return false;
        Gpu::DrawEveryFrame(true);
        // Touches are answered here and their default (scrolling, zooming, the mouse events the
        // browser would make from them) is cancelled, so one tap is one press.
        emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnMouse);
        emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnMouse);
        emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, &WebDisplay::OnMouse);
        return true;
    }

    bool PollEvents() override {
        Resize();
        return true;
    }

    // The browser shows the frame when the animation-frame callback returns.
    void Present() override {}

    double Now() const override { return emscripten_get_now() / 1000.0; }

    bool WritePng(const std::string&, std::string& error) override {
        error = "the browser build writes no screenshots";
        return false;
    }

private:
    void Resize() {
        double cssW = 1, cssH = 1;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        ratio_ = emscripten_get_device_pixel_ratio();
        if (ratio_ <= 0) ratio_ = 1;
        int w = std::max(1, int(std::lround(cssW * ratio_)));
        int h = std::max(1, int(std::lround(cssH * ratio_)));
        if (w != width_ || h != height_) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            width_ = w;
            height_ = h;
        }
        Input::SetScreenSize(width_, height_);
    }

    // Page positions are CSS pixels from the canvas' top left; the screen is its pixels from the
    // bottom left.
    Vector2 ToScreen(long x, long y) const {
        return Vector2(float(double(x) * ratio_), float(height_) - float(double(y) * ratio_));
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* d = static_cast<WebDisplay*>(self);
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            Vector2 at = d->ToScreen(t.targetX, t.targetY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (d->fingerDown_ || d->mouseHeld_) continue;  // one pointer: the first finger down
                d->fingerDown_ = true;
                d->finger_ = t.identifier;
                Input::QueuePointer(PointerPhase::Down, at);
            } else if (d->fingerDown_ && t.identifier == d->finger_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    Input::QueuePointer(PointerPhase::Move, at);
                } else {
                    d->fingerDown_ = false;
                    Input::QueuePointer(PointerPhase::Up, at);
                }
            }
        }
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* d = static_cast<WebDisplay*>(self);
        if (e->button != 0 || d->fingerDown_) return EM_FALSE;
        Vector2 at = d->ToScreen(e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            d->mouseHeld_ = true;
            Input::QueuePointer(PointerPhase::Down, at);
        } else if (!d->mouseHeld_) {
            return EM_FALSE;
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            Input::QueuePointer(PointerPhase::Move, at);
        } else {
            d->mouseHeld_ = false;
            Input::QueuePointer(PointerPhase::Up, at);
        }
        return EM_TRUE;
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    double ratio_ = 1;
    int width_ = 0;
    int height_ = 0;
    bool mouseHeld_ = false;
    bool fingerDown_ = false;
    long finger_ = 0;
};

}  // namespace

std::unique_ptr<Display> Display::OpenWindow(int, int, bool, std::string& error) {
    auto d = std::make_unique<WebDisplay>();
    if (!d->Open(error)) return nullptr;
    return d;
}

std::unique_ptr<Display> Display::OpenOffscreen(int, int, std::string& error) {
    error = "the browser has no offscreen surface";
    return nullptr;
}

}  // namespace engine
#endif
