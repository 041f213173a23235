#pragma once
// The pointer: mouse and touch both give one pointer in screen pixels, origin bottom-left.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PointerPhase : uint8_t { Down, Up, Move };

struct PointerEvent {
    PointerPhase phase;
    Vector2 position;
};

class Input {
public:
    /// Where the last press, release or move happened (z = 0).
    static Vector3 mousePosition();
    /// True while the pointer is held.
    static bool pointerHeld();
    /// Screen size in pixels (the window's drawable, or --size headless).
    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int width, int height);

    // The drivers feed events; the interface's event system takes them in the frame's input phase.
    // The current pointer (mousePosition, pointerHeld) follows the events as they are handed out,
    // so a handler of one tap reads that tap's position even when more taps wait in the queue.
    static void QueuePointer(PointerPhase phase, Vector2 position);
    /// Hands out the next queued event and makes it the current pointer; false when none is left.
    /// What nobody takes in the input phase is handed out at its end, so the pointer moves anyway.
    static bool NextPointerEvent(PointerEvent& out);
    /// The events queued since the last input phase, handed out or not.
    static const std::vector<PointerEvent>& PendingPointerEvents();
};

}  // namespace engine
