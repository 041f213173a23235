#include "engine/physics/CharacterController.h"

#include <array>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

/// Radius and half the straight part of an upright capsule at this scale (world units).
void CapsuleSize(float radius, float height, const Vector3& scale, float& r, float& halfLine) {
    r = std::max(1e-4f, std::fabs(radius) * std::max(scale.x, scale.z));
    halfLine = std::max(0.0f, std::fabs(height) * scale.y * 0.5f - r);
}

/// The nearest solid collider a controller's capsule meets, skipping surfaces it moves away from
/// and everything of its own object and of the objects below it.
struct ControllerSweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    const GameObject* own;
    const LayerMatrix* matrix;
    int layer;
    btVector3 dir;
    int hitChild = -1;  // the part of a compound body that was hit
    ControllerSweep(const btVector3& from, const btVector3& to, const btCollisionObject* s, const GameObject* g,
                    const LayerMatrix* m, int l)
        : ClosestConvexResultCallback(from, to), self(s), own(g), matrix(m), layer(l), dir((to - from).normalized()) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->getUserPointer() || (o->getUserIndex2() & kTrigger)) return false;
        return LayersMeet(*matrix, layer, o->getUserIndex()) && !OwnedBy(o, -1, own);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        if (child >= 0 && OwnedBy(r.m_hitCollisionObject, child, own)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > 1e-3f) return m_closestHitFraction;
        hitChild = child;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

/// Hands the sweep every object whose bounds meet the box around the capsule's path; each is cast
/// against as Bullet's convexSweepTest does, whose ray through the broadphase tree costs more in a
/// city of hundreds of boxes.
struct ControllerCandidates : btBroadphaseAabbCallback {
    ControllerSweep* sweep = nullptr;
    const btConvexShape* shape = nullptr;
    btTransform from, to;
    btScalar allowedPenetration = 0;  // convexSweepTest's own default
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (sweep->m_closestHitFraction > 0 && sweep->needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            btCollisionWorld::objectQuerySingle(shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(),
                                                *sweep, allowedPenetration);
        return true;
    }
};

/// Pushes a controller's capsule out of the solid colliders it starts inside, its own object's and
/// those below it excepted.
struct ControllerOverlap : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const GameObject* own;
    const LayerMatrix* matrix;
    int layer;
    btVector3 push{0, 0, 0};
    ControllerOverlap(const btCollisionObject* s, const GameObject* g, const LayerMatrix* m, int l)
        : self(s), own(g), matrix(m), layer(l) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->getUserPointer() || (o->getUserIndex2() & kTrigger)) return false;
        return LayersMeet(*matrix, layer, o->getUserIndex()) && !OwnedBy(o, -1, own);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
        int child = selfFirst ? index1 : index0;
        if (child >= 0 && OwnedBy(other->getCollisionObject(), child, own)) return 0;
        float depth = -cp.getDistance();
        if (depth <= 0) return 0;
        btVector3 towardsSelf = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        btVector3 want = towardsSelf * depth;
        // Keep the largest push per axis direction rather than summing overlapping contacts.
        for (int i = 0; i < 3; ++i)
            if (std::fabs(want[i]) > std::fabs(push[i])) push[i] = want[i];
        return 0;
    }
};
}  // namespace

// --- the component -------------------------------------------------------------------------

btCollisionShape* CharacterController::MakeShape(const Vector3& scale) const {
    float r, halfLine;
    CapsuleSize(radius_, height_, scale, r, halfLine);
    return new btCapsuleShape(r, 2 * halfLine);
}

bool CharacterController::FitShape(btCollisionShape& shape, const Vector3& scale) const {
    float r, halfLine;
    CapsuleSize(radius_, height_, scale, r, halfLine);
    return FitCapsule(shape, 1, r, halfLine);
}

Vector3 CharacterController::ClosestPointInShape(const Vector3& p, const Vector3& scale) const {
    float r, halfLine;
    CapsuleSize(radius_, height_, scale, r, halfLine);
    Vector3 onLine(0, Clamp(p.y, -halfLine, halfLine), 0);
    Vector3 d = p - onLine;
    float len = Magnitude(d);
    return len <= r ? p : onLine + d / len * r;
}

void CharacterController::radius(float r) {
    radius_ = r;
    ShapeChanged();
}

void CharacterController::height(float h) {
    height_ = h;
    ShapeChanged();
}

int CharacterController::Move(const Vector3& motion) {
    if (!world_) return flags_ = None;
    return world_->MoveController(*this, motion);
}

// --- the sweep (the physics world's side) ----------------------------------------------------

int PhysicsWorld::MoveController(CharacterController& cc, const Vector3& motion) {
    Flush();
    if (cc.world_ != this || !cc.inWorld_ || !cc.static_) return CharacterController::None;
    btCollisionObject* self = cc.static_.get();
    auto* shape = static_cast<btConvexShape*>(cc.shape_.get());
    Transform* t = cc.transform();
    Pose pose = WorldPose(t);
    const Vector3 offset = pose.rotation * cc.offset_;
    const int layer = cc.gameObject()->layer();
    const GameObject* own = cc.gameObject();
    const float cosLimit = std::cos(cc.slopeLimit_ * Deg2Rad);
    Vector3 pos = pose.position + offset;
    const Vector3 startPos = pos;

    struct Hit {
        Ref<Collider> collider;
        Vector3 point, normal;
    };
    std::array<Hit, 8> hits;
    int hitCount = 0;
    auto addHit = [&](Collider* c, const Vector3& p, const Vector3& n) {
        for (int i = 0; i < hitCount; ++i)
            if (hits[i].collider.get() == c) return;
        if (hitCount < static_cast<int>(hits.size())) hits[hitCount++] = {c, p, n};
    };
    struct Swept {
        float moved = 0;
        bool hit = false;
        Vector3 point{0}, normal{0};
        Collider* collider = nullptr;
    };
    auto sweep = [&](const Vector3& delta) {
        Swept r;
        float len = Magnitude(delta);
        if (len < 1e-7f) return r;
        btTransform from(btQuaternion::getIdentity(), ToBt(pos));
        btTransform to(btQuaternion::getIdentity(), ToBt(pos + delta));
        ControllerSweep cb(from.getOrigin(), to.getOrigin(), self, own, &collides_, layer);
        ControllerCandidates candidates;
        candidates.sweep = &cb;
        candidates.shape = shape;
        candidates.from = from;
        candidates.to = to;
        btVector3 lo, hi, lo2, hi2;
        shape->getAabb(from, lo, hi);
        shape->getAabb(to, lo2, hi2);
        lo.setMin(lo2);
        hi.setMax(hi2);
        dynamics_->getBroadphase()->aabbTest(lo, hi, candidates);
        if (!cb.hasHit()) {
            r.moved = len;
        } else {
            r.hit = true;
            r.moved = std::max(0.0f, cb.m_closestHitFraction * len - cc.skinWidth_);
            r.point = FromBt(cb.m_hitPointWorld);
            r.normal = Normalize(FromBt(cb.m_hitNormalWorld));
            r.collider = ColliderOf(cb.m_hitCollisionObject, cb.hitChild);
        }
        pos += delta / len * r.moved;
        return r;
    };

    // Out of whatever the capsule starts inside (it was placed or a body moved into it).
    self->setWorldTransform(ToBt(pos, kIdentity));
    ControllerOverlap overlap(self, own, &collides_, layer);
    dynamics_->contactTest(self, overlap);
    pos += FromBt(overlap.push);

    const float halfHeight = static_cast<const btCapsuleShape*>(shape)->getHalfHeight() + shape->getMargin();
    const float feet = pos.y - halfHeight;
    const Vector3 horizontal(motion.x, 0, motion.z);
    const float up = std::max(0.0f, motion.y), down = std::max(0.0f, -motion.y);
    const Vector3 before = pos;
    int flags = CharacterController::None;

    // Up by the rise of the move and the step height, across sliding along what is in the way,
    // then down by the step and the fall of the move. False when the step lands on something
    // higher than a step (the capsule's round bottom rode up an edge): the move is redone flat.
    auto run = [&](float step) {
        flags = CharacterController::None;
        hitCount = 0;
        pos = before;
        float stepUsed = 0;
        if (up + step > 0) {
            Swept r = sweep(Vector3(0, up + step, 0));
            stepUsed = std::max(0.0f, r.moved - up);
            if (r.hit && r.moved < up) {
                flags |= CharacterController::Above;
                addHit(r.collider, r.point, r.normal);
            }
        }
        Vector3 remaining = horizontal;
        for (int iter = 0; iter < 4 && SqrMagnitude(remaining) > 1e-12f; ++iter) {
            float len = Magnitude(remaining);
            Swept r = sweep(remaining);
            if (!r.hit) break;
            addHit(r.collider, r.point, r.normal);
            Vector3 n = r.normal;
            // Touching above the step height is a wall, whatever the slope at the touch (an edge).
            if (n.y >= cosLimit && r.point.y <= feet + cc.stepOffset_ + 1e-3f) {
                flags |= CharacterController::Below;
            } else {
                flags |= CharacterController::Sides;
                // A wall blocks without lifting the capsule.
                Vector3 flat(n.x, 0, n.z);
                if (SqrMagnitude(flat) > 1e-8f) n = Normalize(flat);
            }
            Vector3 left = remaining * (1.0f - r.moved / len);
            remaining = left - n * Dot(left, n);
        }
        // The probe reaches two skins further, so that standing a skin above the ground counts.
        float drop = stepUsed + down;
        if (drop <= 0) return true;
        Swept r = sweep(Vector3(0, -(drop + 2 * cc.skinWidth_), 0));
        if (!r.hit) {
            pos.y += 2 * cc.skinWidth_;
            return true;
        }
        addHit(r.collider, r.point, r.normal);
        flags |= CharacterController::Below;
        return stepUsed <= 0 || (r.normal.y >= cosLimit && r.point.y <= feet + cc.stepOffset_ + 1e-3f);
    };
    bool stepping = SqrMagnitude(horizontal) > 1e-12f && cc.stepOffset_ > 0;
    if (!run(stepping ? cc.stepOffset_ : 0.0f)) run(0.0f);

    SetWorldPose(t, pos - offset, pose.rotation);
    self->setWorldTransform(ToBt(pos, kIdentity));
    dynamics_->updateSingleAabb(self);
    cc.lastPosition_ = pos - offset;
    cc.lastRotation_ = pose.rotation;
    cc.flags_ = flags;
    float dt = static_cast<float>(World::Current().clock().deltaTime);
    cc.velocity_ = dt > 0 ? (pos - startPos) / dt : Vector3(0);

    if (hitCount == 0) return flags;
    Ref<GameObject> alive(cc.gameObject());
    Ref<CharacterController> me(&cc);
    float length = Magnitude(motion);
    Vector3 direction = Normalize(motion);
    for (int h = 0; h < hitCount && me; ++h) {
        Collider* other = hits[h].collider.get();
        if (!other) continue;
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = other;
        hit.gameObject = other->gameObject();
        hit.transform = other->transform();
        hit.rigidbody = other->attachedRigidbody();
        hit.point = hits[h].point;
        hit.normal = hits[h].normal;
        hit.moveDirection = direction;
        hit.moveLength = length;
        GameObject* go = alive.get();
        for (size_t i = 1; go && me && i < go->components().size(); ++i) {
            Component* comp = go->components()[i].get();
            try {
                comp->OnControllerColliderHit(hit);
            } catch (const std::exception& ex) {
                Log::Error(Describe(comp) + ": OnControllerColliderHit failed: " + ex.what());
            } catch (...) {
                Log::Error(Describe(comp) + ": OnControllerColliderHit failed");
            }
            go = alive.get();
        }
    }
    return flags;
}

}  // namespace engine
