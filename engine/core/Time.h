#pragma once
// The frame's clocks. Game time is scaled by timeScale; real time is not. Both come from the
// driver (the window's system clock, or the headless driver's fixed step).
namespace engine {

class Time {
public:
    /// Game seconds at the start of this frame (fixed for the whole frame).
    static float time();
    /// Game seconds of this frame; fixedDeltaTime inside FixedUpdate.
    static float deltaTime();
    /// Real seconds at the start of this frame.
    static float unscaledTime();
    static float unscaledDeltaTime();
    /// Real seconds since the world started (same as unscaledTime between frames).
    static float realtimeSinceStartup();
    /// Game seconds per physics step; usually 0.02.
    static float fixedDeltaTime();
    static void fixedDeltaTime(float seconds);
    /// 1 is normal speed, 0 stops game time (no physics steps, game-time waits stand still).
    static float timeScale();
    static void timeScale(float scale);
    /// Frames begun since the world started.
    static int frameCount();
    /// Longest real frame the clocks take in one go (seconds); usually 1/3.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    /// Physics steps one frame may run whatever the time scale; the game time beyond them is
    /// dropped, so a huge scale slows the frame rate of physics instead of never ending a frame.
    static constexpr int kMaximumFixedSteps = 50;
    /// The largest time scale taken; larger ones (and infinity) are held to it, NaN reads as 0.
    static constexpr float kMaximumTimeScale = 100.0f;
};

class Application {
public:
    /// Frames per second the window driver aims for; -1 for as fast as possible. Default 60.
    static int targetFrameRate();
    static void targetFrameRate(int fps);
    /// Asks the driver to end the run after this frame.
    static void Quit();
    static bool quitRequested();
};

}  // namespace engine
