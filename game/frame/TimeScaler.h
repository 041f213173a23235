#pragma once
// The single tween of the engine's global time scale: a fixed step per rendered frame towards a
// target, so it runs at every time scale, 0 included. The latest request replaces the one under way.
#include "engine/core/GameObject.h"

namespace game {

using namespace engine;

/// A scene's time-scale tween. At start it tweens to the default speed; when destroyed it sets
/// the time scale to 1.5.
class TimeController : public Component {
public:
    /// Stops the tween under way and starts one towards `targetTime`, at most `maxDelta` per frame;
    /// the first step is taken in this call.
    void MoveTo(float targetTime, float maxDelta);

    void Start() override;
    void OnDestroy() override;

private:
    Routine CorMoveTo(float targetTime, float maxDelta);

    Coroutine _tween;
};

/// What everyone else calls: finds the scene's TimeController and hands the tween to it.
class TimeScaler {
public:
    /// Without a TimeController in the loaded scenes: the error "Time controller doesnt exist's",
    /// and the time scale stays.
    static void MoveTo(float targetTime, float maxDelta);

private:
    static inline Ref<TimeController> _timeController;  // reads null once its scene is gone
};

}  // namespace game
