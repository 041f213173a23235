#pragma once
// The frame hook of physics: one Bullet dynamics world for the loaded scenes, stepped once per
// physics step of the frame with gravity (0, -9.81, 0) unless physics.json says otherwise.
//   World::Current().System<PhysicsWorld>()
// A step: pending component changes are applied, kinematic bodies and moved static colliders
// take their transforms' poses, Bullet steps, dynamic bodies write their poses back (parents
// before children), then the trigger and collision callbacks run. Layer, trigger and kinematic
// changes made by a callback or between steps take effect at the next step.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

class btCollisionObject;
class btDiscreteDynamicsWorld;

namespace engine {

class CharacterController;
class CharacterJoint;
class Collider;
class Rigidbody;

class PhysicsWorld final : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// One step of `dt` game seconds (usually 0.02), contact callbacks included.
    void PhysicsStep(float dt) override;
    int Order() const override { return 0; }

    /// Reads a layer set-up: {"gravity": [x, y, z], "layers": {"6": "Bone"}, "ignore": [[6, 9]]}.
    /// Returns "" or what is wrong; on error nothing changes.
    std::string LoadSettings(const std::string& jsonText);
    bool LayersCollide(int a, int b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore);
    /// Name of a layer from the settings; "" when it has none.
    const std::string& LayerName(int layer) const;
    Vector3 gravity() const { return gravity_; }
    void gravity(const Vector3& g);

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                 QueryTriggerInteraction triggers, RaycastHit& hit);
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                    QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits);
    void OverlapSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                       std::vector<Collider*>& out);

    /// Physics steps run since the world was made.
    int stepCount() const { return steps_; }
    /// Number of trigger and collision pairs in contact after the last step.
    int contactPairCount() const { return static_cast<int>(previous_.size()); }
    btDiscreteDynamicsWorld& bullet() { return *dynamics_; }

    // --- used by the physics components ------------------------------------------------
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(CharacterJoint* j);
    void RemoveJoint(CharacterJoint* j);
    /// The object's physics is rebuilt before the next step or query.
    void MarkDirty(GameObject* go);
    /// Applies pending rebuilds (before steps, queries and controller moves).
    void Flush();
    bool rebuildPending() const { return !dirty_.empty(); }
    /// The body owning colliders on `go`: its own or the nearest one above it.
    Rigidbody* OwnerOf(GameObject* go) const;
    /// Sweeps a controller's capsule; see CharacterController::Move.
    int MoveController(CharacterController& cc, const Vector3& motion);

private:
    struct Bullet;
    struct Pair {
        Collider* a;  // the collider with the lower instance id
        Collider* b;
        uint64_t ida, idb;
        bool trigger;
        uint32_t contactStart, contactCount;  // this step's touches in contacts_
        bool operator<(const Pair& o) const {
            return ida != o.ida ? ida < o.ida : idb != o.idb ? idb < o.idb : trigger < o.trigger;
        }
        bool SameAs(const Pair& o) const { return ida == o.ida && idb == o.idb && trigger == o.trigger; }
    };
    struct RawContact {
        Vector3 onA, onB;  // world points on a's and b's surfaces
        Vector3 normal;    // unit, from b towards a
        float separation;
    };
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Ref<Collider> a, b;
        Pair pair;
        Phase phase;
    };

    void Rebuild(GameObject* go);
    /// Takes every collider the body owns into its shape and puts it into the world.
    void RebuildBody(Rigidbody* rb);
    /// Lets go of every collider the body owns (the body is out of the world after it).
    void Release(Rigidbody* rb);
    /// Takes `c` from the body owning it, if any; that body is rebuilt at the next Flush.
    void Disown(Collider* c);
    /// Where the body's parts sit about its centre of mass, from their poses and shapes.
    void Layout(Rigidbody* rb);
    /// Follows moves and scale changes of the body's colliders (shapes resized in place) and
    /// places its triggers; true when the parts changed.
    bool FollowOwned(Rigidbody* rb, const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    void InsertTrigger(Collider* c, Rigidbody* rb);
    void DeliverTo(GameObject* go, const Event& e, bool toA);
    void Insert(Collider* c);
    void Extract(Collider* c);
    void InsertBody(Rigidbody* rb);
    void ExtractBody(Rigidbody* rb);
    /// Keeps the counts of objects (and of triggers) in Bullet's world per layer, as `o` goes in
    /// (+1) or out (-1).
    void Count(const btCollisionObject* o, int delta);
    static void Watch(Transform* t, bool& watching);
    static void Unwatch(Transform* t, bool& watching);
    /// Watches (or stops watching) a body's transform and its parts', see SyncBeforeStep.
    static void WatchBody(Rigidbody* rb, bool on);
    void BuildJoint(CharacterJoint* j);
    void DropJoint(CharacterJoint* j);
    void Purge(Collider* c);
    void ReinsertLayer(int a, int b);
    void SyncBeforeStep();
    /// Places a static collider (or controller) whose transform may have moved.
    void PlaceStatic(Collider* c);
    void WriteBackAfterStep();
    void SweepFastBodies();
    void GatherPairs();
    void Dispatch();
    void Deliver(const Event& e, bool toA);
    /// False for the physics world's own components (colliders, bodies, joints), which never
    /// handle contacts, and for an object holding nothing else.
    static bool MayListen(Component* c);
    static bool MayListen(const GameObject* go);
    void FillCollision(const Event& e, bool toA);
    static Vector3 VelocityBeforeStep(const Collider* c);
    void AddPair(Collider* c0, Collider* c1, bool trigger, uint32_t start, uint32_t count);

    std::unique_ptr<Bullet> bt_;
    btDiscreteDynamicsWorld* dynamics_ = nullptr;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<CharacterJoint*> joints_;
    std::vector<Ref<GameObject>> dirty_;
    std::vector<Pair> pairs_, previous_;
    std::vector<RawContact> contacts_;
    std::vector<Ref<GameObject>> flushing_;
    std::vector<Transform*> moved_;         // watched transforms that may have moved, see SyncBeforeStep
    std::vector<Collider*> placing_;        // the static colliders among them, in colliders_ order
    uint64_t layerChanges_ = ~uint64_t(0);  // GameObject::layerChanges() when layers were last read
    bool orderDirty_ = true;
    bool jointsPending_ = false;  // some joint may be waiting to be built, see Flush
    std::vector<Event> events_;
    std::vector<Rigidbody*> order_;  // bodies sorted parents first
    Collision collision_;            // reused for every collision callback
    std::array<uint32_t, 32> collides_{};
    // Objects and triggers in Bullet's world per layer, and the layers holding any: a fast body
    // whose layer meets no trigger is not swept.
    std::array<int, 32> objectsOn_{}, triggersOn_{};
    uint32_t occupiedLayers_ = 0, triggerLayers_ = 0;
    std::array<std::string, 32> layerNames_;
    Vector3 gravity_{0, -9.81f, 0};
    int steps_ = 0;
    int groups_ = 0;  // last body group handed out
    float lastStep_ = 0.02f;
    bool dispatching_ = false;
};

}  // namespace engine
