/*
 * Plays state machines over a tree of transforms. Binding resolves the controller's paths to nodes
 * and remembers their rest values; resetting then fills in default parameters and start states, so
 * it has to come second. Game code sets parameters between frames. Once per frame the system at
 * the end calls Evaluate on its active animators, which first moves the layers through their
 * transitions, then builds one pose from the rest values upward, layer over layer, and finally
 * writes it to the nodes. Poses, nodes and touch flags share one index, the controller's binding
 * number.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

using ParamType = AnimatorControllerParameterType;

// The article is part of the word so that Lookup can build "is a float, not a bool" by joining two
// of them.
const char* TypeWord(ParamType type) {
    switch (type) {
        case ParamType::Float: return "a float";
        case ParamType::Int: return "an int";
        case ParamType::Bool: return "a bool";
        default: return "a trigger";
    }
}

// The quaternion constructor takes w first while the vector keeps it last, so these two must stay
// exact inverses.
Quaternion AsQuaternion(const Vector4& v) { return Quaternion(v.w, v.x, v.y, v.z); }
Vector4 AsVector(const Quaternion& q) { return Vector4(q.x, q.y, q.z, q.w); }

// Blends from a to b in the way the property allows. Activity cannot be half way, so it switches
// at the middle: t = 0.4 keeps a, t = 0.5 gives b.
Vector4 Mix(AnimatedProperty property, const Vector4& a, const Vector4& b, float t) {
    switch (property) {
        case AnimatedProperty::Rotation: return AsVector(Slerp(AsQuaternion(a), AsQuaternion(b), t));
        case AnimatedProperty::Active: return t >= 0.5f ? b : a;
        default: return a + (b - a) * Clamp01(t);
    }
}

// Packs any property into four floats so that one pose array can hold them all. Activity is the
// node's own flag as 1 or 0, whatever its parents are, which WritePose turns back at a threshold
// of 0.5.
Vector4 Read(const Transform& t, AnimatedProperty property) {
    switch (property) {
        case AnimatedProperty::Position: return Vector4(t.localPosition(), 0);
        case AnimatedProperty::Rotation: return AsVector(t.localRotation());
        case AnimatedProperty::Scale: return Vector4(t.localScale(), 0);
        default: return Vector4(t.gameObject()->activeSelf() ? 1.0f : 0.0f, 0, 0, 0);
    }
}

// GetCurrentStateName returns a reference, so its empty answer must be an object that outlives the
// call.
const std::string kNoState;

}  // namespace

// --- controller and binding ------------------------------------------------------------------

void Animator::runtimeAnimatorController(AnimatorController* controller) {
    controller_ = controller;
    Bind(false);
    ResetState();
}

// The flag keeps a second Awake from listing the animator twice, since Add does not look for
// duplicates.
void Animator::Awake() {
    if (!registered_) {
        World::Current().System<AnimationSystem>().Add(this);
        registered_ = true;
    }
    // A controller already bound through the setter is left alone, which keeps parameters set
    // before Awake from falling back to their defaults.
    if (controller_.get() != bound_) {
        Bind(false);
        ResetState();
    }
}

void Animator::PrepareForScene() {
    // Binding happens at Awake, which for a panel shown at the end of a level is mid-play.
    const AnimatorController* c = controller_.get();
    if (!c) return;
    // Capacity alone is set aside, and sizes stay as they are: Bind later assigns these same
    // counts without having to allocate for them.
    const size_t n = c->bindings.size();
    nodes_.reserve(n);
    pose_.reserve(n);
    layerPose_.reserve(n);
    fromPose_.reserve(n);
    params_.reserve(c->parameters.size());
    consumed_.reserve(c->parameters.size());
    layers_.reserve(c->layers.size());
}

// Connects the controller's bindings to nodes below this one. With keepBindPose, rest values read
// earlier survive for nodes that are still the same; that relies on binding numbers meaning the
// same as before, so Rebind asks for it with an unchanged controller only.
void Animator::Bind(bool keepBindPose) {
    AnimatorController* c = controller_.get();
    bound_ = c;
    if (!c) {
        nodes_.clear();
        layers_.clear();
        params_.clear();
        return;
    }
    size_t n = c->bindings.size();
    nodes_.resize(n);
    for (size_t b = 0; b < n; ++b) {
        const AnimationBinding& binding = c->bindings[b];
        // An empty path means the animator's own node. A path that finds nothing leaves a null
        // entry, which WritePose passes over.
        Transform* node = binding.path.empty() ? transform() : transform()->Find(binding.path);
        BoundNode& bound = nodes_[b];
        bool same = keepBindPose && node && bound.transform.get() == node;
        bound.transform = node;
        // The rest value is whatever the node holds at this moment, so reading it again after
        // animation has run would make an animated pose the new rest.
        if (node && !same) bound.bindValue = Read(*node, binding.property);
    }
    pose_.assign(n, Vector4(0));
    layerPose_.assign(n, Vector4(0));
    fromPose_.assign(n, Vector4(0));
    // Parameters are blank and layers are without their start states until ResetState runs, which
    // is why callers follow Bind with it.
    params_.assign(c->parameters.size(), Param{});
    consumed_.assign(c->parameters.size(), 0);
    layers_.assign(c->layers.size(), LayerRuntime{});
}

// Returns parameters, layer states and weights to the controller's defaults. The nodes are not
// touched; they follow at the next Evaluate or, in Rebind, at once.
void Animator::ResetState() {
    if (!bound_) return;
    for (size_t i = 0; i < params_.size(); ++i) {
        const AnimatorControllerParameter& p = bound_->parameters[i];
        params_[i] = Param{p.defaultFloat, p.defaultInt, p.defaultBool};
    }
    for (size_t l = 0; l < layers_.size(); ++l) {
        const AnimatorControllerLayer& def = bound_->layers[l];
        LayerRuntime& layer = layers_[l];
        layer = LayerRuntime{};
        // A layer without states gets -1, which both the update and the pose building skip.
        layer.current = def.states.empty() ? -1 : def.defaultState;
        layer.weight = def.defaultWeight;
    }
}

void Animator::Rebind() {
    if (controller_.get() != bound_) {
        Bind(false);
    } else {
        // Keeps the old rest values, because the nodes may be standing in an animated pose now.
        Bind(true);
    }
    ResetState();
    for (size_t b = 0; b < nodes_.size(); ++b) pose_[b] = nodes_[b].bindValue;
    WritePose();
}

// --- parameters ----------------------------------------------------------------------------

void Animator::ReportBadParameter(std::string_view name, const char* problem) const {
    // Reports once per name, since a bad call tends to come back frame after frame. The name alone
    // is compared, so a second, different problem with the same parameter is not logged.
    for (const std::string& r : reported_)
        if (r == name) return;
    reported_.emplace_back(name);
    Log::Error("Animator on '" + gameObject()->name() + "': parameter \"" + std::string(name) + "\" " + problem);
}

// Turns a name into an index into params_, or -1 after reporting. Setters then do nothing, and
// getters answer false or zero.
int Animator::Lookup(std::string_view name, ParamType type) const {
    // When the controller has been exchanged but not bound yet, params_ still has the old
    // controller's layout, so an index from either would be misleading.
    if (!bound_ || controller_.get() != bound_) {
        ReportBadParameter(name, "is ignored: the animator has no controller");
        return -1;
    }
    int index = bound_->FindParameter(name);
    if (index < 0) {
        ReportBadParameter(name, "does not exist");
        return -1;
    }
    ParamType actual = bound_->parameters[index].type;
    if (actual != type) {
        std::string problem = std::string("is ") + TypeWord(actual) + ", not " + TypeWord(type);
        ReportBadParameter(name, problem.c_str());
        return -1;
    }
    return index;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Lookup(name, ParamType::Bool);
    if (i >= 0) params_[i].b = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Lookup(name, ParamType::Int);
    if (i >= 0) params_[i].i = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    int i = Lookup(name, ParamType::Float);
    if (i >= 0) params_[i].f = value;
}
void Animator::SetTrigger(std::string_view name) {
    int i = Lookup(name, ParamType::Trigger);
    // Stays set until a transition that tests it fires during Evaluate, or until ResetTrigger.
    // Triggers share the bool slot.
    if (i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    int i = Lookup(name, ParamType::Trigger);
    if (i >= 0) params_[i].b = false;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Lookup(name, ParamType::Bool);
    return i >= 0 && params_[i].b;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Lookup(name, ParamType::Int);
    return i >= 0 ? params_[i].i : 0;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Lookup(name, ParamType::Float);
    return i >= 0 ? params_[i].f : 0.0f;
}
bool Animator::GetTrigger(std::string_view name) const {
    int i = Lookup(name, ParamType::Trigger);
    return i >= 0 && params_[i].b;
}

// --- layers --------------------------------------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) {
        Log::Error("Animator on '" + gameObject()->name() + "': no layer " + std::to_string(layer));
        return;
    }
    layers_[layer].weight = Clamp01(weight);
}

const std::string& Animator::GetCurrentStateName(int layer) const {
    // The state index is tested as well, since a layer without states holds -1.
    if (layer < 0 || layer >= layerCount() || layers_[layer].current < 0) return kNoState;
    // During a blend this is already the target state, because StartTransition switches current at
    // once.
    return bound_->layers[layer].states[layers_[layer].current].name;
}

bool Animator::IsInTransition(int layer) const {
    // A transition of zero duration leaves no previous state, so it does not show up here.
    return layer >= 0 && layer < layerCount() && layers_[layer].previous >= 0;
}

float Animator::GetCurrentStateTime(int layer) const {
    // Time in the state scaled by its speed, and not wrapped: a looping clip of 2 s reads 5 after
    // 5 s at speed 1.
    return layer >= 0 && layer < layerCount() ? layers_[layer].time : 0.0f;
}

// --- evaluation ----------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorStateTransition& t, int index) const {
    const LayerRuntime& layer = layers_[index];
    // Exit time is a fraction of the clip: with a 2 s clip and an exit time of 0.75, the
    // transition waits until the state's time reaches 1.5 s.
    if (t.hasExitTime) {
        const AnimatorState& state = bound_->layers[index].states[layer.current];
        float length = state.clip >= 0 ? bound_->clips[state.clip].length : 0.0f;
        // Normalised time grows past 1 as a looping state repeats; an empty state is done at once.
        float normalized = length > 0 ? layer.time / length : 1.0f;
        if (normalized < t.exitTime) return false;
    }
    // Every condition must hold. With an empty list the exit time decides alone, and without that
    // the transition fires at once.
    for (const AnimatorCondition& c : t.conditions) {
        const Param& p = params_[c.parameter];
        bool isInt = bound_->parameters[c.parameter].type == ParamType::Int;
        float number = isInt ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = p.b; break;
            case AnimatorConditionMode::IfNot: ok = !p.b; break;
            // Equality compares integers, with the threshold, stored as a float, rounded to the
            // nearest one. Greater and Less accept either number type.
            case AnimatorConditionMode::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
            case AnimatorConditionMode::Less: ok = number < c.threshold; break;
            // Reads like If; the difference is that StartTransition uses the trigger up.
            case AnimatorConditionMode::Trigger: ok = p.b; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::StartTransition(LayerRuntime& layer, const AnimatorStateTransition& t) {
    // Marked here but cleared in Evaluate after the last layer has updated, so one trigger can
    // move several layers in the same frame.
    for (const AnimatorCondition& c : t.conditions)
        if (c.mode == AnimatorConditionMode::Trigger) consumed_[c.parameter] = 1;
    if (t.duration > 0) {
        // The old state and its time must be saved before current is overwritten below. A previous
        // state is kept only with a positive duration, which Evaluate later divides by.
        layer.previous = layer.current;
        layer.previousTime = layer.time;
        layer.blendElapsed = 0;
        layer.blendDuration = t.duration;
    } else {
        layer.previous = -1;
    }
    layer.current = t.to;
    layer.time = 0;
}

void Animator::UpdateLayer(int index, float dt) {
    LayerRuntime& layer = layers_[index];
    if (layer.current < 0) return;
    const AnimatorControllerLayer& def = bound_->layers[index];
    // A blend under way is not interrupted: what would fire waits until it ends.
    if (layer.previous < 0) {
        // Transitions from any state come before those of the current state, and within a list the
        // first that holds wins. At most one fires per layer and frame.
        const AnimatorStateTransition* fire = nullptr;
        for (const AnimatorStateTransition& t : def.anyStateTransitions) {
            // Without this, a condition that stays true would restart the state again and again.
            if (t.to == layer.current && !t.canTransitionToSelf) continue;
            if (ConditionsHold(t, index)) {
                fire = &t;
                break;
            }
        }
        if (!fire)
            for (const AnimatorStateTransition& t : def.transitions)
                if (t.from == layer.current && ConditionsHold(t, index)) {
                    fire = &t;
                    break;
                }
        if (fire) StartTransition(layer, *fire);
    }
    // Runs after the transition, so a state just entered already advances by this frame's time.
    layer.time += dt * def.states[layer.current].speed;
    if (layer.previous >= 0) {
        layer.previousTime += dt * def.states[layer.previous].speed;
        // The blend runs on plain dt, not on state speed. With a duration of 0.25 and frames of
        // 0.125, the first frame mixes at one half and the second reaches the end, dropping the
        // old state before the pose is built.
        layer.blendElapsed += dt;
        if (layer.blendElapsed >= layer.blendDuration) layer.previous = -1;
    }
}

void Animator::SampleState(int layer, int state, float time, std::vector<Vector4>& pose) const {
    const AnimatorState& s = bound_->layers[layer].states[state];
    // A state without a clip leaves the pose as the caller filled it.
    if (s.clip < 0) return;
    const AnimationClip& clip = bound_->clips[s.clip];
    float t = time;
    // For a 2 s clip at time 5, a looping state samples at 1 and any other holds the end at 2.
    if (clip.length > 0) t = s.loop ? Repeat(time, clip.length) : Clamp(time, 0.0f, clip.length);
    // Bindings the clip has no curve for keep the caller's values, so the pose must be filled
    // beforehand.
    for (const AnimationCurve& c : clip.curves) pose[c.binding] = c.Sample(bound_->bindings[c.binding].property, t);
}

void Animator::Evaluate(float dt) {
    if (controller_.get() != bound_) {
        Bind(false);
        ResetState();
    }
    if (!bound_ || dt <= 0) return;  // no controller, or time stands still: nothing moves

    // The early return above comes before any trigger is cleared, so one set while time stands
    // still waits for the next moving frame.
    std::fill(consumed_.begin(), consumed_.end(), 0);
    for (int l = 0; l < layerCount(); ++l) UpdateLayer(l, dt);
    for (size_t i = 0; i < consumed_.size(); ++i)
        if (consumed_[i]) params_[i].b = false;

    const size_t n = nodes_.size();
    // Each frame starts again from rest, so a property that no playing state touches goes back to
    // its rest value instead of keeping the last animated one.
    for (size_t b = 0; b < n; ++b) pose_[b] = nodes_[b].bindValue;
    for (int l = 0; l < layerCount(); ++l) {
        const LayerRuntime& layer = layers_[l];
        if (layer.current < 0) continue;
        // The lowest layer counts in full whatever weight was set for it.
        float weight = l == 0 ? 1.0f : layer.weight;
        if (weight <= 0) continue;
        const auto& states = bound_->layers[l].states;
        const std::vector<uint8_t>& touchesCurrent = states[layer.current].touches;
        // Sampling starts from the result of the layers below. A property that just one of two
        // blending states animates thus fades from or to that result rather than zero.
        std::copy(pose_.begin(), pose_.end(), layerPose_.begin());
        SampleState(l, layer.current, layer.time, layerPose_);
        const std::vector<uint8_t>* touchesPrevious = nullptr;
        if (layer.previous >= 0) {
            touchesPrevious = &states[layer.previous].touches;
            std::copy(pose_.begin(), pose_.end(), fromPose_.begin());
            SampleState(l, layer.previous, layer.previousTime, fromPose_);
            float t = layer.blendElapsed / layer.blendDuration;
            for (size_t b = 0; b < n; ++b)
                if (touchesCurrent[b] || (*touchesPrevious)[b])
                    layerPose_[b] = Mix(bound_->bindings[b].property, fromPose_[b], layerPose_[b], t);
        }
        // Untouched properties pass through from below. For touched ones the weight mixes: 0 below
        // and 4 in this layer at weight 0.5 give 2.
        for (size_t b = 0; b < n; ++b)
            if (touchesCurrent[b] || (touchesPrevious && (*touchesPrevious)[b]))
                pose_[b] = weight >= 1.0f ? layerPose_[b] : Mix(bound_->bindings[b].property, pose_[b], layerPose_[b], weight);
    }
    WritePose();
}

void Animator::WritePose() {
    for (size_t b = 0; b < nodes_.size(); ++b) {
        Transform* node = nodes_[b].transform.get();
        if (!node) continue;
        const Vector4& v = pose_[b];
        switch (bound_->bindings[b].property) {
            case AnimatedProperty::Position: node->localPosition(Vector3(v)); break;
            // Component values coming from curves need not have unit length, so the rotation is
            // normalised before it is set.
            case AnimatedProperty::Rotation: node->localRotation(Normalize(AsQuaternion(v))); break;
            case AnimatedProperty::Scale: node->localScale(Vector3(v)); break;
            case AnimatedProperty::Active: {
                bool active = v.x > 0.5f;
                // SetActive is called on a real change alone, as activation can wake further
                // animators.
                if (node->gameObject()->activeSelf() != active) node->gameObject()->SetActive(active);
                break;
            }
        }
    }
}

// --- the system ----------------------------------------------------------------------------

AnimationSystem::AnimationSystem() {
    // A level's animators wake over its course (a result panel at the end): room for them all
    // is made with the system.
    constexpr size_t kReservedAnimators = 512;
    // Room, not a limit: the list still grows past this number.
    animators_.reserve(kReservedAnimators);
}

void AnimationSystem::Add(Animator* animator) { animators_.emplace_back(animator); }

void AnimationSystem::Animate(float dt) {
    size_t keep = 0;
    // Closes the gaps left by animators that are gone, keeping the others in order.
    for (size_t i = 0; i < animators_.size(); ++i)
        if (animators_[i]) animators_[keep++] = animators_[i];
    animators_.resize(keep);
    // By index: an animated activation may wake a new animator, which joins the list.
    World& world = World::Current();
    for (size_t i = 0; i < animators_.size(); ++i) {
        // The pointer is taken out of the list first, because an animator joining during Evaluate
        // may make the list move its storage.
        Animator* a = animators_[i].get();
        if (!a || !a->isActiveAndEnabled()) continue;
        if (world.IsDestroyPending(a)) continue;  // removed this frame: physics owns the bones now
        // Unscaled animators keep playing when the time scale is zero, where the others receive no
        // time and return early.
        a->Evaluate(a->unscaledTime ? Time::unscaledDeltaTime() : dt);
    }
}

}  // namespace engine
