/*
 * Poses a segment in world space before parenting it; ScalingObject destroys just its component,
 * so the object itself stays.
 */
#include "game/scenery/ScalingObject.h"

#include "engine/core/World.h"

namespace game {

void ScalingElement::Initialize(Vector3 position, Vector3 localScale, Quaternion rotation, Transform* parent) {
    transform()->position(position);
    transform()->localScale(localScale);
    transform()->rotation(rotation);
    transform()->SetParent(parent, true);
}

void ScalingObject::Start() { Destroy(this); }

}  // namespace game
