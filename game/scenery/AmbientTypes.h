#pragma once
// The data registration of the ambient and finale props.

namespace game {

/// Registers Wind, ConfettiEffectss, Girl, ScalingObject, ScalingElement and BezierTest.
void RegisterAmbientPropTypes();

}  // namespace game
