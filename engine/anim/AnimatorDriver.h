#pragma once
// Sets one parameter of the animator on its object, at start and then every `repeat` seconds of
// game time: puts a figure into an animation from scene data alone (demo scenes, simple props).
#include <string>

#include "engine/core/GameObject.h"

namespace engine {

class AnimatorDriver final : public Component {
public:
    enum class Kind { Bool, Int, Float, Trigger };

    std::string parameter;
    Kind kind = Kind::Trigger;
    float value = 1;     // bools: non-zero is true; ints: rounded
    float repeat = 0;    // seconds of game time between settings; 0 sets it once
    float delay = 0;     // seconds of game time before the first setting

    void Start() override;
    void Update() override;

private:
    void Apply();
    float due_ = 0;
    bool done_ = false;
};

}  // namespace engine
