#pragma once
// Animator: plays an AnimatorController on the nodes below its object. Evaluated once per frame
// in the animation phase (after Update, before LateUpdate) by the AnimationSystem, in game time
// unless told to use real time; it freezes while time stands still.
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

class Animator final : public Component {
public:
    /// The controller it plays; null: the animator does nothing.
    AnimatorController* runtimeAnimatorController() const { return controller_.get(); }
    /// Binds the new controller to the nodes below the object, recording their pose as the bind
    /// pose, and starts its layers in their default states with default parameters.
    void runtimeAnimatorController(AnimatorController* controller);

    // Parameters. An unknown name (or one of another type) logs one error line per name and
    // animator and changes nothing; getters then answer false / 0.
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    /// Stays set until a transition consumes it (cleared after every layer was evaluated) or it
    /// is reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    /// True while the trigger is set and not yet consumed.
    bool GetTrigger(std::string_view name) const;

    /// Back to the default states, default parameters and layer weights, the bind pose written
    /// to the nodes; the node paths are looked up again.
    void Rebind();

    /// Number of layers of the controller (0 without one).
    int layerCount() const;
    /// Layer 0 always blends with weight 1 whatever this says; others by their weight in [0, 1].
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    /// Name of the state a layer plays (the destination while blending); "" when none.
    const std::string& GetCurrentStateName(int layer) const;
    bool IsInTransition(int layer) const;
    /// Seconds the layer's current state has played (speed included).
    float GetCurrentStateTime(int layer) const;

    /// Advances `dt` seconds of animation time and writes the pose (the AnimationSystem's call).
    void Evaluate(float dt);

    /// Evaluate in real time (interface elements that play while the game is paused).
    bool unscaledTime = false;

    void Awake() override;

protected:
    void PrepareForScene() override;

private:
    friend void RegisterAnimTypes();

    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRuntime {
        int current = -1;
        float time = 0;
        int previous = -1;  // the state blended out of, -1 when not blending
        float previousTime = 0;
        float blendElapsed = 0;
        float blendDuration = 0;
        float weight = 1;
    };
    struct BoundNode {
        Ref<Transform> transform;
        Vector4 bindValue{0};
    };

    void Bind(bool keepBindPose);
    void ResetState();
    int Lookup(std::string_view name, AnimatorControllerParameterType type) const;
    void ReportBadParameter(std::string_view name, const char* problem) const;
    bool ConditionsHold(const AnimatorStateTransition& t, int layer) const;
    void StartTransition(LayerRuntime& layer, const AnimatorStateTransition& t);
    void UpdateLayer(int index, float dt);
    void SampleState(int layer, int state, float time, std::vector<Vector4>& pose) const;
    void WritePose();

    Ref<AnimatorController> controller_;
    AnimatorController* bound_ = nullptr;  // the controller the buffers below were made for
    bool registered_ = false;
    std::vector<Param> params_;
    std::vector<uint8_t> consumed_;  // triggers used by this evaluation's transitions
    std::vector<LayerRuntime> layers_;
    std::vector<BoundNode> nodes_;  // one per controller binding
    std::vector<Vector4> pose_, layerPose_, fromPose_;
    mutable std::vector<std::string> reported_;  // names already logged as bad
};

/// Evaluates every enabled animator on an active object, in the order they woke up.
class AnimationSystem final : public WorldSystem {
public:
    void Animate(float dt) override;
    AnimationSystem();
    void Add(Animator* animator);
    /// Animators known to the system (dead ones are dropped at the next evaluation).
    size_t count() const { return animators_.size(); }

private:
    std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
