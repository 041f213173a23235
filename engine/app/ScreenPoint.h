#pragma once
#include "engine/core/GameObject.h"

namespace engine {

/// Where an object shows on the screen, in pixels from the bottom-left: the centre of an
/// interface element's rectangle, or the main camera's projection of a scene object. False when
/// it has no place on the screen (no camera, behind the camera).
bool ScreenPointOf(const GameObject* object, Vector2& out);

}  // namespace engine
