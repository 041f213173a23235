/*
 * Turns pointer presses into clicks, dropping those that follow an accepted one too closely.
 */
#include "game/frame/CliclReader.h"

#include "engine/core/Time.h"
#include "game/frame/Handlers.h"

namespace game {

void CliclReader::OnPointerDown(const PointerEventData& eventData) {
    float now = Time::unscaledTime();
    // After a press accepted at 1.00 s, one at 1.03 s is dropped and does not extend the wait.
    if (now < _timeNextClick) return;
    InputHandlers::Click(Vector3(eventData.position.x, eventData.position.y, 0.0f));
    _timeNextClick = now + _clickDelay;
}

}  // namespace game
