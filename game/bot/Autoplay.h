#pragma once
// The built-in player of --autoplay: it plays only by tapping, as a person would, with human
// pauses in real time. It starts each level, taps while the player aims, and presses the result
// button; it is the proof that every level can be won.
#include "engine/core/GameObject.h"

namespace game {
using namespace engine;

class CurrentLevel;

class Autoplay : public Component {
public:
    /// Makes the bot, kept across scene loads. `untilFinished`: it never presses the result button
    /// (the program stops after the first result).
    static Autoplay* Launch(bool untilFinished);

    void Update() override;

    float _startPause = 0.8f;   // real seconds between the level's first frame and the starting tap
    float _aimPause = 0.55f;    // real seconds between the start of an aim and the tap
    float _resultPause = 1.6f;  // real seconds looking at the result before pressing the button
    bool _untilFinished = false;

private:
    void TapAt(Vector2 screenPoint);
    /// Real seconds that `condition` has held without a break, restarted when it fails.
    float Held(bool condition, float& since);

    Ref<CurrentLevel> _level;  // the level the timers below belong to
    float _startSince = -1;    // real time the start panel was first seen, -1 when not shown
    float _aimSince = -1;
    float _resultSince = -1;
    bool _aimTapped = false;   // one tap per aim
    bool _resultTapped = false;
};

}  // namespace game
