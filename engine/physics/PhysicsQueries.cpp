// The physics world's queries: rays and sphere overlaps, with layer masks.
#include <algorithm>
#include <type_traits>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using namespace physics_detail;

namespace {

// Far end of rays asked for "infinitely" far (world units).
constexpr float kFarRay = 1.0e5f;

// The one filter shared by rays and overlaps. It reads the layer from the object's user index and
// the trigger flag from its second user index, and passes over objects without a user pointer.
bool QueryWants(const btCollisionObject* o, LayerMask mask, QueryTriggerInteraction triggers) {
    if (!o->getUserPointer()) return false;
    if (!mask.Contains(o->getUserIndex())) return false;
    return triggers == QueryTriggerInteraction::Collide || !(o->getUserIndex2() & kTrigger);
}

// A Bullet ray callback that keeps to a layer mask and the trigger choice.
template <class Base>
struct MaskedRay : Base {
    LayerMask mask;
    QueryTriggerInteraction triggers;
    static constexpr bool kAllHits = std::is_same_v<Base, btCollisionWorld::AllHitsRayResultCallback>;
    // The part of a compound body a kept hit is on (-1 for a single shape). A closest-hit ray
    // keeps its last, which is the nearest, and no list: the rays cast every frame allocate
    // nothing. An all-hits ray lists them in hit order.
    int lastPart = -1;
    btAlignedObjectArray<int> parts;
    MaskedRay(const btVector3& from, const btVector3& to, LayerMask m, QueryTriggerInteraction t)
        : Base(from, to), mask(m), triggers(t) {}
    // Replaces Bullet's own group and mask test, so layers that ignore each other in collisions
    // can still be hit by a query.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return QueryWants(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet passes the child's index in m_triangleIndex; a single shape comes
        // without shape info.
        lastPart = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // Each part is added just as the base adds the hit to its own lists, so parts[i] belongs
        // to m_collisionObjects[i].
        if constexpr (kAllHits) parts.push_back(lastPart);
        return Base::addSingleResult(r, normalInWorldSpace);
    }
};
using ClosestRay = MaskedRay<btCollisionWorld::ClosestRayResultCallback>;
using AllRays = MaskedRay<btCollisionWorld::AllHitsRayResultCallback>;

// Receives the objects whose bounding boxes meet the query's box and keeps the colliders that the
// sphere really reaches.
struct AabbCollect : btBroadphaseAabbCallback {
    std::vector<Collider*>* out = nullptr;
    LayerMask mask;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide;
    Vector3 center{0, 0, 0};
    float radius = 0;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!QueryWants(o, mask, triggers)) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        // The parts of a compound are tested one by one, because a sphere near a body may touch
        // only some of its colliders.
        int parts = shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
        for (int i = 0; i < parts; ++i) {
            Collider* c = shape->isCompound() ? ColliderOf(o, i) : ColliderOf(o);
            // Compares squared lengths, so a nearest point exactly at the radius counts: 3 away
            // with radius 3 is 9 <= 9. A centre inside the collider gives distance 0. The search
            // through out keeps each collider listed once.
            if (glm::length2(c->ClosestPoint(center) - center) <= radius * radius &&
                std::find(out->begin(), out->end(), c) == out->end())
                out->push_back(c);
        }
        return true;
    }
};

}  // namespace

// --- queries -------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers, RaycastHit& hit) {
    // Brings pending changes into the Bullet world first, so the ray meets colliders as they are
    // now.
    Flush();
    Vector3 dir = Normalize(direction);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (dir == kZero || !(maxDistance > 0)) return false;
    // An infinite length would give Bullet an unusable end point, so rays stop at 100000 units,
    // longer finite ones too.
    float length = std::min(maxDistance, kFarRay);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    ClosestRay ray(from, to, mask, triggers);
    dynamics_->rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    hit.point = FromBt(ray.m_hitPointWorld);
    hit.normal = Normalize(FromBt(ray.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the ray: 0.25 of a length of 40 is a distance of 10.
    hit.distance = ray.m_closestHitFraction * length;
    hit.collider = ColliderOf(ray.m_collisionObject, ray.lastPart);
    return true;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers, std::vector<RaycastHit>& hits) {
    // Cleared before the early return, so a refused ray does not leave old hits behind.
    hits.clear();
    Flush();
    Vector3 dir = Normalize(direction);
    if (dir == kZero || !(maxDistance > 0)) return;
    float length = std::min(maxDistance, kFarRay);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    AllRays ray(from, to, mask, triggers);
    dynamics_->rayTest(from, to, ray);
    for (int i = 0; i < ray.m_collisionObjects.size(); ++i) {
        RaycastHit h;
        h.point = FromBt(ray.m_hitPointWorld[i]);
        h.normal = Normalize(FromBt(ray.m_hitNormalWorld[i]));
        h.distance = ray.m_hitFractions[i] * length;
        h.collider = ColliderOf(ray.m_collisionObjects[i], i < ray.parts.size() ? ray.parts[i] : -1);
        // One entry per collider, the nearest: after a hit at 5, another on the same collider at 3
        // replaces it, while one at 7 is dropped.
        auto same =
            std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& o) { return o.collider == h.collider; });
        if (same == hits.end())
            hits.push_back(h);
        else if (h.distance < same->distance)
            *same = h;
    }
    // Bullet reports hits in no order of distance, so they are sorted here; equal distances come
    // in no set order.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask, QueryTriggerInteraction triggers,
                                 std::vector<Collider*>& out) {
    out.clear();
    Flush();
    // Refuses negative and NaN radii but lets 0 through, which tests a single point.
    if (!(radius >= 0)) return;
    AabbCollect collect;
    collect.out = &out;
    collect.mask = mask;
    collect.triggers = triggers;
    collect.center = center;
    collect.radius = radius;
    // The box around the sphere is a cheap first pass; its corners reach beyond the sphere, so
    // process measures the real distance.
    dynamics_->getBroadphase()->aabbTest(ToBt(center - Vector3(radius)), ToBt(center + Vector3(radius)), collect);
}

}  // namespace engine
