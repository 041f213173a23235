#include "game/frame/TimeScaler.h"

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/frame/FlySettings.h"

namespace game {

namespace {
// Whatever the tuning says: the value the game starts its next scene from.
constexpr float kSceneExitTimeScale = 1.5f;
}  // namespace

void TimeController::MoveTo(float targetTime, float maxDelta) {
    StopCoroutine(_tween);
    _tween = StartCoroutine(CorMoveTo(targetTime, maxDelta));
}

void TimeController::Start() { MoveTo(FlySettings::DefalutTimeScale(), 1.0f); }

void TimeController::OnDestroy() {
    StopCoroutine(_tween);
    Time::timeScale(kSceneExitTimeScale);
}

Routine TimeController::CorMoveTo(float targetTime, float maxDelta) {
    // Frame waits, not game-time waits: a tween towards or away from 0 must keep running.
    while (Time::timeScale() != targetTime) {
        Time::timeScale(MoveTowards(Time::timeScale(), targetTime, maxDelta));
        co_await EndOfFrame{};
    }
}

void TimeScaler::MoveTo(float targetTime, float maxDelta) {
    if (!_timeController) _timeController = FindObjectOfType<TimeController>();
    if (!_timeController) {
        Log::Error("Time controller doesnt exist's");
        return;
    }
    _timeController->MoveTo(targetTime, maxDelta);
}

}  // namespace game
