/*
 * Sets one animator parameter on a game-time schedule: Start fixes the first due time, and Update
 * applies the value once it is reached.
 */
#include "engine/anim/AnimatorDriver.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

namespace engine {

void AnimatorDriver::Start() { due_ = Time::time() + delay; }

void AnimatorDriver::Update() {
    if (done_ || Time::time() < due_) return;
    Apply();
    // Counts on from the due time, not from now, so late frames add no drift: started at 0, delay
    // 1 and repeat 2 give 1, 3, 5.
    if (repeat > 0) due_ += repeat;
    else done_ = true;
}

void AnimatorDriver::Apply() {
    // Looked up each time: a ragdoll's stand-up replaces the animator.
    Animator* animator = GetComponent<Animator>();
    if (!animator) return;
    switch (kind) {
        case Kind::Bool: animator->SetBool(parameter, value != 0); break;
        case Kind::Int: animator->SetInteger(parameter, static_cast<int>(std::lround(value))); break;
        case Kind::Float: animator->SetFloat(parameter, value); break;
        case Kind::Trigger: animator->SetTrigger(parameter); break;
    }
}

}  // namespace engine
