/*
 * Forwards the static time, application and input calls to the current World, which holds the
 * clock, the pointer state and the run settings. Nothing is stored here, so the answers follow
 * whichever world is current. Pointer events are queued first and take effect on position and held
 * state only as NextPointerEvent hands them out.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

float Time::time() { return static_cast<float>(World::Current().clock().time); }
float Time::deltaTime() {
    auto& c = World::Current().clock();
    return static_cast<float>(c.inFixedStep ? c.fixedDeltaTime : c.deltaTime);
}
float Time::unscaledTime() { return static_cast<float>(World::Current().clock().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(World::Current().clock().unscaledDeltaTime); }
// Unlike the other clock calls, this one works without a world and then reads 0.
float Time::realtimeSinceStartup() {
    World* w = World::TryCurrent();
    return w ? static_cast<float>(w->clock().realtimeSinceStartup) : 0.0f;
}
float Time::fixedDeltaTime() { return static_cast<float>(World::Current().clock().fixedDeltaTime); }
void Time::fixedDeltaTime(float s) {
    // Written as a negation so that NaN is refused too. A step of 0 would keep the loop in
    // World::RunFixedSteps from ever using up its accumulator.
    if (!(s > 0)) {
        Log::Error("fixedDeltaTime must be above 0");
        return;
    }
    World::Current().clock().fixedDeltaTime = s;
}
float Time::timeScale() { return World::Current().clock().timeScale; }
void Time::timeScale(float s) {
    // NaN fails the comparison and becomes 0, as does -1; 250 is held to 100.
    World::Current().clock().timeScale = s > 0 ? std::min(s, kMaximumTimeScale) : 0.0f;
}
int Time::frameCount() { return World::Current().clock().frameCount; }

int Application::targetFrameRate() { return World::Current().targetFrameRate; }
void Application::targetFrameRate(int fps) { World::Current().targetFrameRate = fps; }
void Application::Quit() { World::Current().quitRequested = true; }
bool Application::quitRequested() { return World::Current().quitRequested; }

Vector3 Input::mousePosition() {
    Vector2 p = World::Current().pointer().position;
    return {p.x, p.y, 0.0f};
}
bool Input::pointerHeld() { return World::Current().pointer().held; }
int Input::screenWidth() { return World::Current().pointer().screenWidth; }
int Input::screenHeight() { return World::Current().pointer().screenHeight; }
void Input::SetScreenSize(int width, int height) {
    auto& p = World::Current().pointer();
    p.screenWidth = width;
    p.screenHeight = height;
}
void Input::QueuePointer(PointerPhase phase, Vector2 position) {
    World::Current().pointer().pending.push_back({phase, position});
}
bool Input::NextPointerEvent(PointerEvent& out) {
    auto& p = World::Current().pointer();
    // handedOut is a read cursor. Events already taken stay in the list, so PendingPointerEvents
    // still shows them until World::Frame clears it.
    if (p.handedOut >= p.pending.size()) return false;
    out = p.pending[p.handedOut++];
    // State follows the event just taken, not the newest one queued, so a Down and an Up within
    // one frame are each seen with the matching held value.
    p.position = out.position;
    if (out.phase == PointerPhase::Down) p.held = true;
    if (out.phase == PointerPhase::Up) p.held = false;
    return true;
}
const std::vector<PointerEvent>& Input::PendingPointerEvents() { return World::Current().pointer().pending; }

}  // namespace engine
