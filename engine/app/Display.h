#pragma once
// One window or offscreen surface with an OpenGL ES 3 context. The only place, with
// engine/render, that knows SDL or GL.
#include <memory>
#include <string>

namespace engine {

class Display {
public:
    /// A resizable portrait window (high-DPI aware); null and `error` when it cannot open.
    static std::unique_ptr<Display> OpenWindow(int width, int height, bool fullscreen, std::string& error);
    /// An offscreen surface for screenshots in headless runs; null and `error` without GL.
    static std::unique_ptr<Display> OpenOffscreen(int width, int height, std::string& error);
    virtual ~Display() = default;

    /// Feeds pointer events and the drawable's size to Input; false once the window was closed.
    virtual bool PollEvents() = 0;
    /// Shows the frame (window); nothing offscreen.
    virtual void Present() = 0;
    /// The system clock in seconds.
    virtual double Now() const = 0;
    /// Writes the last rendered frame as a PNG.
    virtual bool WritePng(const std::string& path, std::string& error) = 0;
    /// 1 for vsync, 0 for none; false when the platform refuses.
    virtual bool SetSwapInterval(int) { return false; }
};

}  // namespace engine
