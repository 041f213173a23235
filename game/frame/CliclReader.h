#pragma once
// The single source of taps: a screen element that turns a pointer press into one
// InputHandlers::Click, at most once per click delay of real time.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

class CliclReader : public Component {
public:
    bool HandlesPointer() const override { return true; }
    /// Accepts the press when real time has reached `_timeNextClick`; the click carries the
    /// press's screen position (pixels, z = 0).
    void OnPointerDown(const PointerEventData& eventData) override;
    /// A release does nothing.
    void OnPointerUp(const PointerEventData&) override {}

    float _clickDelay = 0.05f;    // real seconds between two accepted taps; the same at time scale 0
    float _timeNextClick = 0.0f;  // real seconds; 0, so a scene's first press is always taken
};

}  // namespace game
