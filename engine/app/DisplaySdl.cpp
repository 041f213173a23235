// The SDL2 display: a portrait window or an offscreen surface, each with an OpenGL ES 3.0
// context, the system clock, and one pointer from mouse and touch alike.
#include <SDL2/SDL.h>

#include "engine/app/Display.h"
#include "engine/app/Screenshot.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Gpu.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

// Owns the SDL video subsystem, the window and the GL context. Open stores each one as soon as it
// exists, so the destructor can undo an Open that stopped halfway; the other methods need an Open
// that succeeded.
class SdlDisplay final : public Display {
public:
    // Releases in the reverse order of Open: Gpu first, while its context still exists, then
    // context, window and subsystem. Gpu::Close also runs when Open failed before reaching
    // Gpu::Open.
    ~SdlDisplay() override {
        Gpu::Close();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(int width, int height, bool fullscreen, bool offscreen, std::string& error) {
        // Touches come as touches; the mouse events SDL would make from them would count twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        // Must precede the init below, which picks the driver. The override beats an
        // SDL_VIDEODRIVER set in the environment; the reset keeps an earlier offscreen display
        // from forcing a later window offscreen too.
        if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no video: ") + SDL_GetError();
            return false;
        }
        initialised_ = true;
        // These attributes must be set before the window is created, because SDL picks the
        // window's pixel format from them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL;
        // With high DPI allowed, the drawable can have more pixels than the window has points,
        // which is why PollEvents asks for both sizes.
        if (!offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullscreen && !offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Tetherline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!window_) {
            error = std::string(offscreen ? "cannot make the offscreen surface: " : "cannot make the window: ") +
                    SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
            return false;
        }
        if (SDL_GL_MakeCurrent(window_, context_) != 0) {
            error = std::string("cannot use the OpenGL ES context: ") + SDL_GetError();
            return false;
        }
        offscreen_ = offscreen;
        // Needs the context made current above. A refusal is not an error here; the window then
        // runs without the requested vsync.
        if (!offscreen) SetSwapInterval(1);
        if (!Gpu::Open(error)) return false;
        Gpu::DrawEveryFrame(!offscreen);
        frequency_ = double(SDL_GetPerformanceFrequency());
        // Taken last, so Now counts from the end of Open.
        start_ = SDL_GetPerformanceCounter();
        return true;
    }

    // Reads the sizes anew on each call and before any event, so positions are converted with the
    // current size after a resize.
    bool PollEvents() override {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        Input::SetScreenSize(dw, dh);
        // Mouse positions are in window points; the screen is the drawable's pixels.
        auto fromMouse = [&](int x, int y) {
            // With a window of 540x960 points and a drawable of 1080x1920 pixels, a click at (100,
            // 200) becomes (200, 1520): y is flipped, since SDL counts from the top and the screen
            // from the bottom. The max avoids a division by zero.
            return Vector2(float(x) * dw / std::max(1, ww), float(dh) - float(y) * dh / std::max(1, wh));
        };
        // Touch positions are fractions of the window from its top left: (0.5, 0.25) on 1080x1920
        // pixels becomes (540, 1440).
        auto fromTouch = [&](float x, float y) { return Vector2(x * dw, (1.0f - y) * dh); };
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                // The loop goes on after a close, so the events still queued are handled before
                // false is returned.
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
                Input::QueuePointer(mouseHeld_ ? PointerPhase::Down : PointerPhase::Up, fromMouse(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while the left button is held, so hovering queues nothing and
                // a Move follows a Down.
                if (e.motion.which != SDL_TOUCH_MOUSEID && mouseHeld_)
                    Input::QueuePointer(PointerPhase::Move, fromMouse(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (fingerDown_) break;  // one pointer: the first finger down
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                Input::QueuePointer(PointerPhase::Down, fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (fingerDown_ && e.tfinger.fingerId == finger_)
                    Input::QueuePointer(PointerPhase::Move, fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                // Only the finger that went down first can end the press. Another finger still
                // resting on the screen does not take over; it has to lift and press again.
                if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
                fingerDown_ = false;
                Input::QueuePointer(PointerPhase::Up, fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            default:
                break;
            }
        }
        return open;
    }

    void Present() override {
        if (offscreen_) return;
        // Vsync when the game caps its frame rate; none when it asks for as fast as possible.
        if (World* w = World::TryCurrent()) {
            // A target of 60 asks for vsync, 0 or below for none. The interval is set only when it
            // differs from the last one accepted.
            int want = w->targetFrameRate > 0 ? 1 : 0;
            if (want != interval_) SetSwapInterval(want);
        }
        SDL_GL_SwapWindow(window_);
    }

    // Subtracts in whole ticks before converting, so a large counter value costs no precision.
    double Now() const override { return double(SDL_GetPerformanceCounter() - start_) / frequency_; }

    bool WritePng(const std::string& path, std::string& error) override {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        // Offscreen, the picture is drawn now from the world as the last frame left it.
        if (offscreen_)
            if (World* world = World::TryCurrent()) world->System<RenderSystem>().DrawNow();
        if (!Gpu::ReadFrame(w, h, rgba)) {
            error = "no frame was drawn";
            return false;
        }
        return WritePngFile(path, w, h, rgba, error);
    }

    bool SetSwapInterval(int interval) override {
        bool ok = SDL_GL_SetSwapInterval(interval) == 0;
        interval_ = ok ? interval : -1;
        return ok;
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool initialised_ = false;
    bool offscreen_ = false;
    bool mouseHeld_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    // -2 before the first request and -1 after a refusal. Neither equals 0 or 1, so Present will
    // ask again.
    int interval_ = -2;
    double frequency_ = 1;
    Uint64 start_ = 0;
};

std::unique_ptr<Display> OpenDisplay(int width, int height, bool fullscreen, bool offscreen, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the size must be positive";
        return nullptr;
    }
    auto d = std::make_unique<SdlDisplay>();
    // On failure d is destroyed here, and its destructor releases whatever Open had already made.
    if (!d->Open(width, height, fullscreen, offscreen, error)) return nullptr;
    return d;
}

}  // namespace

std::unique_ptr<Display> Display::OpenWindow(int width, int height, bool fullscreen, std::string& error) {
    return OpenDisplay(width, height, fullscreen, false, error);
}

std::unique_ptr<Display> Display::OpenOffscreen(int width, int height, std::string& error) {
    return OpenDisplay(width, height, false, true, error);
}

}  // namespace engine
