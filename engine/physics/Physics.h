#pragma once
// Rigid-body physics: the types that contacts and queries hand out, and the static queries.
// The components are in Rigidbody.h, Collider.h, CharacterController.h and CharacterJoint.h;
// the frame hook that steps the Bullet world is PhysicsWorld.h.
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class CharacterController;
class GameObject;
class Rigidbody;
class Transform;

/// How AddForce reads its vector: a force or acceleration acts over the next physics step, an
/// impulse or velocity change acts at once.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Whether a query reports triggers; they are reported unless told otherwise.
enum class QueryTriggerInteraction { Collide, Ignore };

struct ContactPoint {
    Vector3 point{0, 0, 0};   // world position on the other collider's surface
    Vector3 normal{0, 0, 0};  // unit length, from the other collider towards this one
    float separation = 0;     // negative while the two overlap (world units)
};

/// What a collision callback receives; seen from the receiving side.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's rigid body; null for a static one
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;  // empty on exit
    Vector3 relativeVelocity{0, 0, 0};   // this side's velocity minus the other's, before the step
};

/// What OnControllerColliderHit receives, once per solid collider met during a Move.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vector3 point{0, 0, 0};          // world position of the touch
    Vector3 normal{0, 0, 0};         // surface normal at the touch
    Vector3 moveDirection{0, 0, 0};  // unit direction of the whole Move
    float moveLength = 0;            // length of the whole Move (world units)
};

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;  // from the ray's origin, world units
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    GameObject* gameObject() const;
    Transform* transform() const;
};

/// Queries and settings of the physics world of the current World. Every query takes a layer
/// mask (layers 0..31) and reports triggers too unless told otherwise.
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// Closest hit along the ray within maxDistance (world units); direction need not be unit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask layerMask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        LayerMask layerMask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        LayerMask layerMask = LayerMask::Everything(),
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    /// Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              LayerMask layerMask = LayerMask::Everything(),
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity,
                                              LayerMask layerMask = LayerMask::Everything(),
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    /// Every collider touching or inside the sphere, solid or trigger.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                LayerMask layerMask = LayerMask::Everything(),
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    /// World units per second squared; usually (0, -9.81, 0).
    static Vector3 gravity();
    static void gravity(const Vector3& g);
    /// Layers 0..31; takes effect at the next physics step.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace engine
