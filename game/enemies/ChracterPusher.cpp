/*
 * Overwrites the velocity of the rigid body a controller bumps, zeroing its vertical speed; hits
 * without a body are ignored.
 */
#include "game/enemies/ChracterPusher.h"

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void ChracterPusher::OnControllerColliderHit(const ControllerColliderHit& hit) {
    Rigidbody* body = hit.rigidbody;
    if (!body) return;
    body->velocity(Vector3(hit.moveDirection.x * _pushForce, 0, hit.moveDirection.z * _pushForce));
}

}  // namespace game
