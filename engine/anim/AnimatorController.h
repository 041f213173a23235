#pragma once
// Animator controller assets (assets/animators/<Name>.json): parameters with defaults, layers of
// states that play clips, and the transitions between them. A clip animates the local position,
// rotation, scale or active flag of nodes found by path below the animator's object.
//
//   {"parameters": [{"name": "Move", "type": "bool", "default": false}, {"name": "Attack", "type": "trigger"}],
//    "clips": {"Walk": {"length": 1.0, "curves": [
//        {"path": "Armature/Hips", "property": "rotation", "keys": [[0, [0, 0, 5]], [0.5, [0, 0, -5]]]}]}},
//    "layers": [{"name": "Base", "weight": 1, "defaultState": "Idle",
//        "states": [{"name": "Walk", "clip": "Walk", "speed": 1, "loop": true}],
//        "transitions": [{"from": "Idle", "to": "Walk", "duration": 0.2,
//                         "conditions": [{"parameter": "Move", "mode": "true"}]},
//                        {"from": "any", "to": "Hit", "exitTime": 0.9, ...}]}]}
//
// Condition modes: "true", "false" (bool), "equals", "notEquals" (int, "value"), "greater",
// "less" (int or float, "value"), "trigger" (trigger). Rotation keys are Euler degrees (applied z,
// x, y) and are interpolated spherically; the others linearly; the active flag steps.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodecs.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Bool;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatedProperty { Position, Rotation, Scale, Active };

/// One animated property of one node: the unit of binding to a scene object.
struct AnimationBinding {
    std::string path;  // relative to the animator's object; "" is the object itself
    AnimatedProperty property = AnimatedProperty::Position;
};

/// Linear keys of one binding. Values are (x, y, z) for vectors, (x, y, z, w) of a unit quaternion
/// for rotations, (1 or 0) in x for the active flag.
struct AnimationCurve {
    int binding = 0;  // index into AnimatorController::bindings
    std::vector<float> times;  // seconds, ascending
    std::vector<Vector4> values;
    /// The value at `t` seconds (clamped to the first and last key).
    Vector4 Sample(AnimatedProperty property, float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;  // seconds; the last key's time unless the file says otherwise
    std::vector<AnimationCurve> curves;
};

enum class AnimatorConditionMode { If, IfNot, Equals, NotEqual, Greater, Less, Trigger };

struct AnimatorCondition {
    int parameter = 0;  // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateTransition {
    int from = -1;  // state index in the layer; -1 is "any state"
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;     // normalised time of the source state (1 = one pass of its clip)
    float duration = 0;     // seconds of blending, in the animator's time
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // -1: a state that animates nothing
    float speed = 1;
    bool loop = true;
    /// touches[b] is 1 when the state's clip animates binding b.
    std::vector<uint8_t> touches;
};

struct AnimatorControllerLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;  // checked first, in file order
    std::vector<AnimatorStateTransition> transitions;          // from a state, in file order
};

class AnimatorController : public Object {
public:
    /// Parses a controller from JSON; null and `error` ("<label>: <json path>: <what>") on failure.
    static AnimatorController* FromJson(const Json& doc, const std::string& label, std::string& error);
    /// Reads and parses a controller file (the asset store's loader).
    static AnimatorController* LoadFile(const std::string& file, std::string& error);

    /// Index of the parameter with this name, -1 when there is none.
    int FindParameter(std::string_view parameterName) const;
    /// Index of the state with this name in `layer`, -1 when there is none.
    int FindState(int layer, std::string_view stateName) const;

    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimationBinding> bindings;  // every (path, property) any clip animates, once
    std::vector<AnimationClip> clips;
    std::vector<AnimatorControllerLayer> layers;
};

}  // namespace engine
