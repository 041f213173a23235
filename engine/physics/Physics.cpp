/*
 * Forwards the static Physics calls to the PhysicsWorld of the current World and keeps no state of
 * its own. The overloads differ only in how they take the ray and hand back the result: the list
 * queries fill a local vector and return it by value. RaycastHit stores just a collider pointer,
 * from which its accessors derive the rest.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// Looked up on each call and not cached, so queries follow a change of the current World.
PhysicsWorld& Current() { return World::Current().System<PhysicsWorld>(); }
}  // namespace

// Asks the collider now, not at the time of the hit, so a hit kept across a hierarchy change
// reports the present owner. The collider must still exist.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

// On a miss the result is false and hit keeps whatever it held before.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask layerMask, QueryTriggerInteraction triggers) {
    return Current().Raycast(origin, direction, maxDistance, layerMask, triggers, hit);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    // The world's query needs somewhere to write its hit, even when the caller wants only yes or
    // no.
    RaycastHit ignored;
    return Current().Raycast(origin, direction, maxDistance, layerMask, triggers, ignored);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask,
                      QueryTriggerInteraction triggers) {
    return Current().Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    // A zero direction or a distance not above zero leaves the list empty.
    Current().RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers, hits);
    return hits;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            LayerMask layerMask, QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    Current().RaycastAll(origin, direction, maxDistance, layerMask, triggers, hits);
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, LayerMask layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    // A radius of 0 is allowed and finds the colliders that contain the point; a negative one
    // finds nothing.
    Current().OverlapSphere(center, radius, layerMask, triggers, out);
    return out;
}

Vector3 Physics::gravity() { return Current().gravity(); }
void Physics::gravity(const Vector3& g) { Current().gravity(g); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Current().IgnoreLayerCollision(layer1, layer2, ignore);
}
// The world answers the opposite question, whether the layers collide, hence the negation.
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return !Current().LayersCollide(layer1, layer2); }

}  // namespace engine
