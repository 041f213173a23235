#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/Assets.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace physics_detail {
Rigidbody* BuiltBodyOf(const Collider* c) { return c->body_; }
bool IsController(const Collider* c) { return c->controller_; }
}  // namespace physics_detail

using namespace physics_detail;

namespace {

// Solid pairs count as touching while their surfaces are this close (world units); Bullet keeps
// resting contacts hovering around zero separation.
constexpr float kContactOffset = 0.01f;
constexpr int kSolverIterations = 35;
// Share of a joint's angular limit error the solver takes back per step (Bullet's default is
// 0.2). A limb pressed past its limit by the body lying on it is pushed back gently: a firm push
// lifts the body a little every step and a fallen figure never comes to rest.
constexpr float kJointLimitErp = 0.1f;
// Seconds a body stays below its sleep speeds before Bullet puts it to sleep (Bullet's default is
// 2 s, game engines wake a body for about half a second): a ragdoll must be asleep a few seconds
// after it lands. Bullet keeps this one setting for the whole program.
constexpr float kSleepDelay = 0.5f;
// A body that moved further than this in one step (world units) jumped there: no sweep.
constexpr float kLongestSweep = 2.0f;

/// Trigger pairs need a rigid body (kinematic counts) on one side; solid pairs a dynamic body.
bool PairWanted(const btCollisionObject* a, const btCollisionObject* b, const LayerMatrix& m) {
    if (!LayersMeet(m, a->getUserIndex(), b->getUserIndex())) return false;
    int roles = a->getUserIndex2() | b->getUserIndex2();
    if (roles & kTrigger) return (roles & kHasBody) != 0;
    return (roles & kDynamic) != 0;
}

struct LayerFilter : btOverlapFilterCallback {
    const LayerMatrix* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a->getUserPointer() || !b->getUserPointer()) return false;
        if (!PairWanted(a, b, *matrix)) return false;
        // The Bullet objects of one body (its compound and its triggers) never meet.
        if (a->getUserIndex3() > 0 && a->getUserIndex3() == b->getUserIndex3()) return false;
        // Nor does a controller meet its own object's colliders or those below it.
        if (a->getUserIndex2() & kController) return !OwnedBy(b, -1, ColliderOf(a)->gameObject());
        if (b->getUserIndex2() & kController) return !OwnedBy(a, -1, ColliderOf(b)->gameObject());
        return true;
    }
};
/// Every object a fast body's shape passes through during a step, triggers included.
struct SweepAll : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const LayerMatrix* matrix = nullptr;
    int group = 0;  // the sweeping body's: its own parts are not in the way
    struct Hit {
        const btCollisionObject* object;
        int child;
        btVector3 point, normal;
    };
    Hit hits[8];
    int count = 0;
    Vector3 motion{0, 0, 0};  // the sweeping body's move this step
    float reach = 0;            // a move shorter than this relative to another cannot pass it
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->getUserPointer()) return false;
        // Bullet's own sweep stops a solid body at solid colliders; triggers are ours to find.
        // Most candidates (the ground, walls, other bones) are refused here, before the dearer tests.
        if (((self->getUserIndex2() | o->getUserIndex2()) & kTrigger) == 0) return false;
        // Jointed bodies never meet in Bullet's step (the joint was made without collisions
        // between them), so the sweep does not make them meet either.
        if ((group > 0 && o->getUserIndex3() == group) || !PairWanted(self, o, *matrix) || !self->checkCollideWith(o))
            return false;
        // Two bodies that moved together (the bones of one walking figure) cannot have passed
        // through each other: only a fast move relative to the other one counts.
        const Rigidbody* other = BuiltBodyOf(ColliderOf(o));
        return !other || SqrMagnitude(motion - other->StepMotion()) > reach * reach;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (count == 8) return 1;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        for (int i = 0; i < count; ++i)
            if (hits[i].object == r.m_hitCollisionObject && hits[i].child == child) return 1;
        hits[count++] = {r.m_hitCollisionObject, child, r.m_hitPointLocal, n};
        return 1;  // keep looking: we want every object on the way, not the nearest
    }
};

/// Hands the sweep every object whose bounds meet the box around the swept shape; the narrow
/// test is Bullet's own, as in its convexSweepTest (whose ray through the tree costs more).
struct SweepCandidates : btBroadphaseAabbCallback {
    SweepAll* sweep = nullptr;
    const btConvexShape* shape = nullptr;
    btTransform from, to;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (sweep->needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            btCollisionWorld::objectQuerySingle(shape, from, to, o, o->getCollisionShape(), o->getWorldTransform(),
                                                *sweep, 0);
        return true;
    }
};

/// Half the depth of a convex shape along the unit world direction `u` (margin included). Worked
/// out directly for the shapes colliders make, which are symmetric about their centre; through
/// the shape's support points for any other.
float HalfDepthAlong(const btConvexShape& shape, const btMatrix3x3& basis, const btVector3& u) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return static_cast<const btSphereShape&>(shape).getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            return capsule.getHalfHeight() * std::fabs(u.dot(basis.getColumn(capsule.getUpAxis()))) +
                   capsule.getRadius();
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return half.x() * std::fabs(u.dot(basis.getColumn(0))) + half.y() * std::fabs(u.dot(basis.getColumn(1))) +
                   half.z() * std::fabs(u.dot(basis.getColumn(2)));
        }
        default:
            break;
    }
    btVector3 local = u * basis;  // the direction in the shape's frame
    return 0.5f * (shape.localGetSupportingVertex(local).dot(local) - shape.localGetSupportingVertex(-local).dot(local));
}

/// The angular limits of a joint take back their error gently (see kJointLimitErp).
void SoftenLimits(btGeneric6DofSpring2Constraint& joint) {
    for (int axis = 3; axis < 6; ++axis) joint.setParam(BT_CONSTRAINT_STOP_ERP, kJointLimitErp, axis);
}

/// The pose of `t` in the frame of `root` above it (or `root` itself), world units in the root's
/// rotated frame; `rootScale` is the root's world scale. Worked out from the local poses alone,
/// so that a hierarchy that only moved as a whole gives the same values again. `depth` is -1
/// when `root` is not above `t` (it was moved elsewhere).
Pose RelativePose(const Transform* t, const Transform* root, const Vector3& rootScale) {
    Pose p;
    if (t != root) {
        p = {t->localPosition(), t->localRotation(), t->localScale(), 0};
        const Transform* up = t->parent();
        for (; up && up != root; up = up->parent()) {
            p.position = up->localPosition() + up->localRotation() * (up->localScale() * p.position);
            p.rotation = up->localRotation() * p.rotation;
            p.scale = up->localScale() * p.scale;
        }
        p.rotation = glm::normalize(p.rotation);
        if (!up) p.depth = -1;
    }
    p.position = rootScale * p.position;
    p.scale = rootScale * p.scale;
    return p;
}

/// A part's place in its body's Bullet frame (the centre of mass, the body object's rotation).
btTransform PartTransform(const Vector3& relPosition, const Quaternion& relRotation, const Vector3& offset,
                          const Vector3& centre) {
    return ToBt(relPosition + relRotation * offset - centre, relRotation);
}

float HalfLeastExtent(const btCollisionShape* s) {
    btVector3 lo, hi;
    s->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    return std::min(ext.x(), std::min(ext.y(), ext.z()));
}

}  // namespace

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btConstraintSolver> solver = MakeJointSolver();
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, solver.get(), &config};
    LayerFilter filter;
    btEmptyShape empty;
};

// --- set-up --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : bt_(std::make_unique<Bullet>()) {
    dynamics_ = &bt_->world;
    collides_.fill(0xFFFFFFFFu);
    bt_->filter.matrix = &collides_;
    dynamics_->getPairCache()->setOverlapFilterCallback(&bt_->filter);
    // Static colliders update their bounds only when they move (see SyncBeforeStep).
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(ToBt(gravity_));
    // Ragdoll chains hold together and keep to their limits with more solver passes than
    // Bullet's default of 10; a limb whipped against its limit needs about 30, and a figure lying
    // against several gently held limits at once settles within them with 35 (80 when its joints
    // started every step from nothing; see MakeJointSolver).
    dynamics_->getSolverInfo().m_numIterations = kSolverIterations;
    gDeactivationTime = kSleepDelay;
    // Room for a full fight's contacts, so that steps do not allocate as contacts come and go.
    pairs_.reserve(512);
    previous_.reserve(512);
    events_.reserve(1024);
    contacts_.reserve(2048);
    collision_.contacts.reserve(8);
    dirty_.reserve(64);
    flushing_.reserve(64);
    moved_.reserve(256);
    placing_.reserve(256);

    std::string file = Assets::FileFor("physics.json");
    std::ifstream in(file);
    if (file.empty() || !in) {
        Log::Info("physics.json not found: every layer collides with every layer");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error = LoadSettings(text.str());
    if (!error.empty()) Log::Error(file + ": " + error);
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the systems go; whatever is left is cut loose here.
    for (CharacterJoint* j : joints_) {
        DropJoint(j);
        j->world_ = nullptr;
    }
    for (Rigidbody* rb : bodies_) {
        Release(rb);
        rb->world_ = nullptr;
    }
    for (Collider* c : colliders_) {
        Extract(c);
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->object_ = nullptr;
    }
}

std::string PhysicsWorld::LoadSettings(const std::string& jsonText) {
    Json doc = Json::parse(jsonText, nullptr, false);
    if (doc.is_discarded()) return "malformed JSON";
    if (!doc.is_object()) return "expected an object";
    LayerMatrix matrix;
    matrix.fill(0xFFFFFFFFu);
    std::array<std::string, 32> names;
    Vector3 g = gravity_;
    auto layerNumber = [](const Json& v, int& out) {
        if (!v.is_number_integer()) return false;
        // Read wide: as an int, a huge number would wrap into 0..31.
        const bool layer = v.is_number_unsigned() ? v.get<uint64_t>() < 32 : v.get<int64_t>() >= 0 && v.get<int64_t>() < 32;
        if (layer) out = v.get<int>();
        return layer;
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (it.key() == "gravity") {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                return "/gravity: expected [x, y, z]";
            g = Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            // Bullet integrates whatever it is given, and beyond a float's range the pull is
            // infinite: every falling body would leave the world in its first step.
            constexpr Range kGravity = Range::Between(-1000, 1000);
            if (std::string e = detail::RangeCheck<Vector3>::Check(g, v, kGravity); !e.empty()) return "/gravity: " + e;
        } else if (it.key() == "layers") {
            if (!v.is_object()) return "/layers: expected an object of layer names";
            for (auto l = v.begin(); l != v.end(); ++l) {
                int n = -1;
                try {
                    size_t used = 0;
                    n = std::stoi(l.key(), &used);
                    if (used != l.key().size()) n = -1;
                } catch (const std::exception&) {
                    n = -1;
                }
                if (n < 0 || n > 31) return "/layers/" + l.key() + ": expected a layer number 0..31";
                if (!l.value().is_string()) return "/layers/" + l.key() + ": expected a name";
                names[n] = l.value().get<std::string>();
            }
        } else if (it.key() == "ignore") {
            if (!v.is_array()) return "/ignore: expected a list of layer pairs";
            for (size_t i = 0; i < v.size(); ++i) {
                int a = -1, b = -1;
                if (!v[i].is_array() || v[i].size() != 2 || !layerNumber(v[i][0], a) || !layerNumber(v[i][1], b))
                    return "/ignore/" + std::to_string(i) + ": expected a pair of layer numbers 0..31";
                matrix[a] &= ~(1u << b);
                matrix[b] &= ~(1u << a);
            }
        } else {
            return "unknown field \"" + it.key() + "\"";
        }
    }
    collides_ = matrix;
    layerNames_ = names;
    gravity(g);
    ReinsertLayer(-1, -1);
    return {};
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return LayersMeet(collides_, a, b);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers are 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    if (ignore) {
        collides_[a] &= ~(1u << b);
        collides_[b] &= ~(1u << a);
    } else {
        collides_[a] |= 1u << b;
        collides_[b] |= 1u << a;
    }
    ReinsertLayer(a, b);
}

const std::string& PhysicsWorld::LayerName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? layerNames_[layer] : none;
}

void PhysicsWorld::gravity(const Vector3& g) {
    gravity_ = g;
    dynamics_->setGravity(ToBt(g));
    for (Rigidbody* rb : bodies_)
        if (rb->inWorld_ && !rb->isKinematic_ && rb->useGravity_) rb->Body().setGravity(ToBt(g));
}

void PhysicsWorld::ReinsertLayer(int a, int b) {
    // Pairs are filtered when Bullet makes them, so the colliders concerned go out and back in.
    for (Collider* c : colliders_)
        if (a < 0 || c->layer_ == a || c->layer_ == b) MarkDirty(c->gameObject());
}

// --- registration --------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->world_ == this) return;
    c->world_ = this;
    c->index_ = static_cast<uint32_t>(colliders_.size());
    colliders_.push_back(c);
    c->shapeDirty_ = true;
    MarkDirty(c->gameObject());
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->world_ != this) return;
    Disown(c);
    Extract(c);
    Purge(c);
    c->body_ = nullptr;
    c->object_ = nullptr;
    Collider* last = colliders_.back();
    colliders_[c->index_] = last;
    last->index_ = c->index_;
    colliders_.pop_back();
    c->world_ = nullptr;
    MarkDirty(c->gameObject());
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->world_ == this) return;
    rb->world_ = this;
    rb->group_ = ++groups_;
    rb->index_ = static_cast<uint32_t>(bodies_.size());
    bodies_.push_back(rb);
    orderDirty_ = true;
    MarkDirty(rb->gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->world_ != this) return;
    for (CharacterJoint* j : joints_)
        if (j->builtA_ == rb || j->builtB_ == rb) {
            DropJoint(j);
            j->dirty_ = true;
            jointsPending_ = true;
        }
    // Its colliders go to the body above, or become static.
    for (Collider* c : rb->owned_) MarkDirty(c->gameObject());
    Release(rb);
    Rigidbody* last = bodies_.back();
    bodies_[rb->index_] = last;
    last->index_ = rb->index_;
    bodies_.pop_back();
    orderDirty_ = true;
    rb->world_ = nullptr;
    MarkDirty(rb->gameObject());
}

void PhysicsWorld::AddJoint(CharacterJoint* j) {
    if (j->world_ == this) return;
    j->world_ = this;
    j->index_ = static_cast<uint32_t>(joints_.size());
    joints_.push_back(j);
    j->dirty_ = true;
    jointsPending_ = true;
    MarkDirty(j->gameObject());
}

void PhysicsWorld::RemoveJoint(CharacterJoint* j) {
    if (j->world_ != this) return;
    DropJoint(j);
    CharacterJoint* last = joints_.back();
    joints_[j->index_] = last;
    last->index_ = j->index_;
    joints_.pop_back();
    j->world_ = nullptr;
}

void PhysicsWorld::MarkDirty(GameObject* go) {
    if (!go) return;
    jointsPending_ = true;  // a rebuild may drop or need joints
    for (const Ref<GameObject>& d : dirty_)
        if (d.get() == go) return;
    dirty_.push_back(go);
}

// --- building Bullet objects ---------------------------------------------------------------

void PhysicsWorld::Flush() {
    for (int round = 0; round < 4 && !dirty_.empty(); ++round) {
        flushing_.swap(dirty_);
        for (const Ref<GameObject>& go : flushing_)
            if (GameObject* g = go.get()) Rebuild(g);
        flushing_.clear();
    }
    // A fight holds many joints and most steps change none: they are walked only after a change.
    if (!jointsPending_) return;
    jointsPending_ = false;
    for (CharacterJoint* j : joints_)
        if (j->dirty_) BuildJoint(j);
}

void PhysicsWorld::Rebuild(GameObject* go) {
    Rigidbody* rb = OwnerOf(go);
    Pose pose = WorldPose(go->transform());
    Vector3 scale = Abs(pose.scale);
    const auto& comps = go->components();
    // The colliders no body owns: controllers, and every collider when there is no body above.
    for (size_t i = 1; i < comps.size(); ++i) {
        auto* c = dynamic_cast<Collider*>(comps[i].get());
        if (!c || c->world_ != this || (rb && !IsController(c))) continue;
        Disown(c);
        Extract(c);
        if (c->shapeDirty_ || Moved(scale, c->shapeScale_)) {
            if (c->static_) c->static_->setCollisionShape(&bt_->empty);
            c->BuildShape(scale);
        }
        c->layer_ = go->layer();
        Insert(c);
    }
    if (rb) RebuildBody(rb);
    for (CharacterJoint* j : joints_)
        if (j->gameObject() == go || (rb && j->connectedBody_.get() == rb)) {
            j->dirty_ = true;
            jointsPending_ = true;
        }
}

Rigidbody* PhysicsWorld::OwnerOf(GameObject* go) const {
    for (Transform* t = go->transform(); t; t = t->parent()) {
        auto* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->world_ == this) return rb;
    }
    return nullptr;
}

void PhysicsWorld::Release(Rigidbody* rb) {
    ExtractBody(rb);
    if (rb->compound_)
        for (int n = rb->compound_->getNumChildShapes(); n > 0; --n) rb->compound_->removeChildShapeByIndex(n - 1);
    for (Collider* c : rb->owned_) {
        c->body_ = nullptr;
        c->object_ = nullptr;
        c->child_ = -1;
        c->inWorld_ = false;
    }
    rb->owned_.clear();
    rb->primary_ = nullptr;
    rb->compoundInUse_ = false;
    if (rb->body_) {
        rb->body_->setCollisionShape(&bt_->empty);
        rb->body_->setUserPointer(nullptr);
    }
}

void PhysicsWorld::Disown(Collider* c) {
    Rigidbody* rb = c->body_;
    if (!rb) return;
    // The body loses a part: it goes out of the world until it is rebuilt without it.
    Release(rb);
    MarkDirty(rb->gameObject());
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    Release(rb);
    GameObject* root = rb->gameObject();
    // Every enabled collider here and below, down to the next body, in hierarchy order.
    root->VisitDepthFirstPublic(false, [&](GameObject* g) {
        if (g != root) {
            auto* below = g->GetComponent<Rigidbody>();
            if (below && below->world_ == this) return false;
        }
        const auto& comps = g->components();
        for (size_t i = 1; i < comps.size(); ++i) {
            auto* c = dynamic_cast<Collider*>(comps[i].get());
            if (!c || c->world_ != this || IsController(c)) continue;
            Disown(c);
            Extract(c);
            c->body_ = rb;
            c->layer_ = g->layer();
            rb->owned_.push_back(c);
        }
        return true;
    });
    Pose pose = WorldPose(rb->transform());
    for (Collider* c : rb->owned_) {
        Pose rel = RelativePose(c->transform(), rb->transform(), pose.scale);
        Vector3 scale = Abs(rel.scale);
        if (c->shapeDirty_ || Moved(scale, c->shapeScale_)) {
            if (c->static_) c->static_->setCollisionShape(&bt_->empty);
            c->BuildShape(scale);
        }
        c->relPosition_ = rel.position;
        c->relRotation_ = rel.rotation;
    }
    // A lone collider on the body's object is the body's shape, as Bullet likes it best.
    if (rb->owned_.size() == 1 && rb->owned_[0]->gameObject() == root) {
        rb->primary_ = rb->owned_[0];
    } else if (!rb->owned_.empty()) {
        if (!rb->compound_) rb->compound_ = std::make_unique<btCompoundShape>();
        rb->compoundInUse_ = true;
        for (Collider* c : rb->owned_) {
            if (c->isTrigger_) continue;
            c->child_ = rb->compound_->getNumChildShapes();
            rb->compound_->addChildShape(btTransform::getIdentity(), c->shape_.get());
            if (!rb->primary_) rb->primary_ = c;
        }
    }
    Layout(rb);
    InsertBody(rb);
}

void PhysicsWorld::Layout(Rigidbody* rb) {
    float least = -1;
    auto fit = [&least](const btCollisionShape* s) {
        float h = HalfLeastExtent(s);
        least = least < 0 ? h : std::min(least, h);
    };
    if (!rb->compoundInUse_) {
        rb->centre_ = rb->primary_ ? rb->primary_->offset_ : Vector3(0);
        if (rb->primary_) fit(rb->primary_->shape_.get());
    } else {
        // The centre of mass: the middle of the parts, each weighed by its bounding volume.
        Vector3 sum(0);
        float weight = 0;
        for (Collider* c : rb->owned_) {
            fit(c->shape_.get());
            if (c->child_ < 0) continue;
            btVector3 lo, hi;
            c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 size = hi - lo;
            float v = size.x() * size.y() * size.z();
            sum += (c->relPosition_ + c->relRotation_ * c->offset_) * v;
            weight += v;
        }
        rb->centre_ = weight > 0 ? sum / weight : Vector3(0);
        // Parts are moved in place: a new revision of the compound would make Bullet drop the
        // contacts it keeps for each part.
        btCompoundShape& compound = *rb->compound_;
        btCompoundShapeChild* parts = compound.getChildList();
        for (Collider* c : rb->owned_) {
            if (c->child_ < 0) continue;
            btCompoundShapeChild& part = parts[c->child_];
            part.m_transform = PartTransform(c->relPosition_, c->relRotation_, c->offset_, rb->centre_);
            if (part.m_node && compound.getDynamicAabbTree()) {
                btVector3 lo, hi;
                part.m_childShape->getAabb(part.m_transform, lo, hi);
                btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
                compound.getDynamicAabbTree()->update(part.m_node, bounds);
            }
        }
        compound.recalculateLocalAabb();
    }
    rb->ccdRadius_ = std::max(0.0f, least);
}

bool PhysicsWorld::FollowOwned(Rigidbody* rb, const Vector3& position, const Quaternion& rotation,
                               const Vector3& scale) {
    bool changed = false;
    for (Collider* c : rb->owned_) {
        Pose rel = RelativePose(c->transform(), rb->transform(), scale);
        if (rel.depth < 0) {
            // Moved out from under the body: both are rebuilt, the collider where it is now.
            MarkDirty(c->gameObject());
            MarkDirty(rb->gameObject());
            continue;
        }
        Vector3 size = Abs(rel.scale);
        if (Moved(size, c->shapeScale_)) {
            c->BuildShape(size);  // resized in place
            changed = true;
        }
        if (Moved(rel.position, c->relPosition_) || Turned(rel.rotation, c->relRotation_)) {
            c->relPosition_ = rel.position;
            c->relRotation_ = rel.rotation;
            changed = true;
        }
    }
    if (changed) {
        Layout(rb);
        // A kinematic body's mass, inertia and flags do not depend on its shape (a pellet shrinks
        // every step of its last second and a half).
        if (!rb->isKinematic_) rb->ApplyMassAndFlags();
        // Joint anchors are in the scaled local spaces of the bodies: their frames follow. A
        // shrinking pellet has none, and a fight's joints are many.
        if (rb->joints_ > 0)
            for (CharacterJoint* j : joints_)
                if (j->constraint_ && (j->builtA_ == rb || j->builtB_ == rb)) j->UpdateFrames();
    }
    if (!rb->compoundInUse_) return changed;
    // The body's triggers are objects of their own: they go where the body carries them.
    for (Collider* c : rb->owned_) {
        if (c->child_ >= 0 || !c->inWorld_) continue;
        btCollisionObject* o = c->static_.get();
        const btTransform at = ToBt(position + rotation * (c->relPosition_ + c->relRotation_ * c->offset_),
                                    glm::normalize(rotation * c->relRotation_));
        if (at == o->getWorldTransform()) continue;
        o->setWorldTransform(at);
        dynamics_->updateSingleAabb(o);
    }
    return changed;
}

void PhysicsWorld::InsertTrigger(Collider* c, Rigidbody* rb) {
    if (!c->static_) c->static_ = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->static_.get();
    c->object_ = o;
    o->setCollisionShape(c->shape_.get());
    const btTransform& body = rb->Body().getWorldTransform();
    btTransform t = body * PartTransform(c->relPosition_, c->relRotation_, c->offset_, rb->centre_);
    o->setWorldTransform(t);
    o->setInterpolationWorldTransform(t);
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->setUserPointer(c);
    o->setUserIndex(c->layer_);
    o->setUserIndex2(kHasBody | kTrigger);
    o->setUserIndex3(rb->group_);
    o->setFriction(0.6f);
    dynamics_->addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    Count(o, +1);
    o->forceActivationState(DISABLE_DEACTIVATION);
    c->inWorld_ = true;
}

void PhysicsWorld::Insert(Collider* c) {
    bool controller = IsController(c);
    if (!c->static_) c->static_ = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->static_.get();
    c->object_ = o;
    Pose pose = WorldPose(c->transform());
    o->setCollisionShape(c->shape_.get());
    // A controller's capsule stays upright whatever the object's rotation.
    Vector3 at = pose.position + pose.rotation * c->offset_;
    o->setWorldTransform(ToBt(at, controller ? kIdentity : pose.rotation));
    o->setInterpolationWorldTransform(o->getWorldTransform());
    int flags = controller ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger_ && !controller) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setUserPointer(c);
    o->setUserIndex(c->layer_);
    o->setUserIndex2((controller ? kHasBody | kController : 0) | (c->isTrigger_ && !controller ? kTrigger : 0));
    o->setUserIndex3(0);
    o->setFriction(0.6f);
    dynamics_->addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    Count(o, +1);
    // Static colliders sleep: Bullet then neither refreshes their bounds every step nor tests
    // them against sleeping bodies (whose last contacts stand, so resting pairs stay reported).
    o->forceActivationState(controller ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c->lastPosition_ = pose.position;
    c->lastRotation_ = pose.rotation;
    c->body_ = nullptr;
    c->child_ = -1;
    c->inWorld_ = true;
    Watch(c->transform(), c->watching_);
}

void PhysicsWorld::Extract(Collider* c) {
    Unwatch(c->transform(), c->watching_);
    if (!c->inWorld_) return;
    if (c->static_ && c->object_ == c->static_.get()) {
        dynamics_->removeCollisionObject(c->static_.get());
        Count(c->static_.get(), -1);
    } else if (c->body_ && c->body_->inWorld_)
        ExtractBody(c->body_);
    c->inWorld_ = false;
}

void PhysicsWorld::InsertBody(Rigidbody* rb) {
    btRigidBody& body = rb->Body();
    // A body with triggers only has no part of its own to collide with: its triggers do.
    Collider* c = rb->primary_;
    btCollisionShape* shape = &bt_->empty;
    if (c) shape = rb->compoundInUse_ ? static_cast<btCollisionShape*>(rb->compound_.get()) : c->shape_.get();
    body.setCollisionShape(shape);
    body.setUserPointer(c);
    body.setUserIndex(rb->compoundInUse_ ? rb->gameObject()->layer() : c ? c->layer_ : 0);
    bool trigger = c && !rb->compoundInUse_ && c->isTrigger_;
    int roles = kHasBody | (rb->isKinematic_ ? 0 : kDynamic) | (trigger ? kTrigger : 0);
    body.setUserIndex2(roles);
    body.setUserIndex3(rb->group_);
    body.setFriction(0.6f);
    Pose pose = WorldPose(rb->transform());
    btTransform t = ToBt(pose.position + pose.rotation * rb->Offset(), pose.rotation);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    rb->lastPosition_ = pose.position;
    rb->lastRotation_ = pose.rotation;
    rb->depth_ = pose.depth;
    rb->ApplyMassAndFlags();
    dynamics_->addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    Count(&body, +1);
    // addRigidBody resets gravity and sleeps mass-0 bodies: settle both after it.
    rb->ApplyMassAndFlags();
    if (rb->isKinematic_) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    rb->inWorld_ = true;
    for (Collider* part : rb->owned_) {
        if (rb->compoundInUse_ && part->child_ < 0) {
            InsertTrigger(part, rb);
        } else {
            part->object_ = &body;
            part->inWorld_ = true;
        }
    }
    rb->moved_ = true;
    for (CharacterJoint* j : joints_)
        if (j->gameObject() == rb->gameObject() || j->connectedBody_.get() == rb) {
            j->dirty_ = true;
            jointsPending_ = true;
        }
}

void PhysicsWorld::ExtractBody(Rigidbody* rb) {
    if (!rb->inWorld_) return;
    dynamics_->removeRigidBody(&rb->Body());
    Count(&rb->Body(), -1);
    rb->inWorld_ = false;
    WatchBody(rb, false);
    for (Collider* c : rb->owned_) {
        if (c->inWorld_ && c->static_ && c->object_ == c->static_.get()) {
            dynamics_->removeCollisionObject(c->static_.get());
            Count(c->static_.get(), -1);
        }
        c->inWorld_ = false;
    }
}

void PhysicsWorld::WatchBody(Rigidbody* rb, bool on) {
    if (on) {
        Watch(rb->transform(), rb->watching_);
        for (Collider* part : rb->owned_) Watch(part->transform(), part->watching_);
    } else {
        Unwatch(rb->transform(), rb->watching_);
        for (Collider* part : rb->owned_) Unwatch(part->transform(), part->watching_);
    }
}

void PhysicsWorld::Count(const btCollisionObject* o, int delta) {
    const int layer = o->getUserIndex() & 31;
    const uint32_t bit = 1u << layer;
    objectsOn_[layer] += delta;
    occupiedLayers_ = objectsOn_[layer] > 0 ? occupiedLayers_ | bit : occupiedLayers_ & ~bit;
    if (o->getUserIndex2() & kTrigger) {
        triggersOn_[layer] += delta;
        triggerLayers_ = triggersOn_[layer] > 0 ? triggerLayers_ | bit : triggerLayers_ & ~bit;
    }
}

void PhysicsWorld::Watch(Transform* t, bool& watching) {
    if (watching) return;
    t->Watch();
    watching = true;
}

void PhysicsWorld::Unwatch(Transform* t, bool& watching) {
    if (!watching) return;
    t->Unwatch();
    watching = false;
}

void PhysicsWorld::BuildJoint(CharacterJoint* j) {
    j->dirty_ = false;
    DropJoint(j);
    Rigidbody* a = j->GetComponent<Rigidbody>();
    Rigidbody* b = j->connectedBody_.get();
    if (!a || a->world_ != this || !a->inWorld_) return;
    if (j->connectedBody_ != nullptr && (!b || b->world_ != this || !b->inWorld_)) return;
    if (!j->restRecorded_) {
        j->AutoConfigure();
        // The joint frame: x along the twist axis, z along the swing axis (Bullet's swing 1).
        Vector3 x = Normalize(j->axis_);
        if (x == kZero) x = kRight;
        Vector3 z = j->swingAxis_ - x * Dot(x, j->swingAxis_);
        if (SqrMagnitude(z) < 1e-8f) z = std::fabs(x.y) < 0.9f ? Cross(x, kUp) : Cross(x, kRight);
        z = Normalize(z);
        Vector3 y = Cross(z, x);
        j->frameA_ = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
        Quaternion rotA = WorldPose(a->transform()).rotation;
        Quaternion rotB = b ? WorldPose(b->transform()).rotation : kIdentity;
        j->frameB_ = glm::normalize(glm::inverse(rotB) * rotA * j->frameA_);
        j->restRecorded_ = true;
    }
    // Bullet's side A is the parent (or the world), side B the bone: its angles are then the bone's
    // turn seen from the parent, as TwistAngle measures them.
    btTransform fa(ToBt(j->frameA_), btVector3(0, 0, 0));
    btTransform fb(ToBt(j->frameB_), btVector3(0, 0, 0));
    if (b)
        j->constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(b->Body(), a->Body(), fb, fa, RO_XYZ);
    else
        j->constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(a->Body(), fa, RO_XYZ);
    j->builtA_ = a;
    j->builtB_ = b;
    a->JointsChanged(+1);
    if (b) b->JointsChanged(+1);
    j->UpdateFrames();
    SoftenLimits(*j->constraint_);
    dynamics_->addConstraint(j->constraint_.get(), !j->enableCollision_);
}

void PhysicsWorld::DropJoint(CharacterJoint* j) {
    if (!j->constraint_) return;
    dynamics_->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->builtA_->JointsChanged(-1);
    if (j->builtB_) j->builtB_->JointsChanged(-1);
    j->builtA_ = nullptr;
    j->builtB_ = nullptr;
}

void PhysicsWorld::Purge(Collider* c) {
    auto gone = [c](const Pair& p) { return p.a == c || p.b == c; };
    previous_.erase(std::remove_if(previous_.begin(), previous_.end(), gone), previous_.end());
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), gone), pairs_.end());
}

// --- the step ------------------------------------------------------------------------------

Vector3 PhysicsWorld::VelocityBeforeStep(const Collider* c) {
    if (c->body_) return c->body_->velocityBeforeStep_;
    if (IsController(c)) return static_cast<const CharacterController*>(c)->velocity();
    return Vector3(0);
}

void PhysicsWorld::PhysicsStep(float dt) {
    if (dt <= 0) return;
    lastStep_ = dt;
    SyncBeforeStep();
    // Where Bullet would damp: before gravity and forces enter the step's velocities.
    for (Rigidbody* rb : bodies_) rb->ApplyDrag(dt);
    dynamics_->stepSimulation(dt, 0, dt);
    ++steps_;
    GatherPairs();
    SweepFastBodies();
    WriteBackAfterStep();
    Dispatch();
}

void PhysicsWorld::SyncBeforeStep() {
    Flush();
    // A city holds hundreds of colliders that never move or change layer: only a layer change
    // somewhere makes us read every collider's layer, and only the static colliders whose
    // transforms were written to (or a parent's) are placed again.
    if (GameObject::layerChanges() != layerChanges_) {
        layerChanges_ = GameObject::layerChanges();
        for (Collider* c : colliders_)
            if (c->gameObject()->layer() != c->layer_) MarkDirty(c->gameObject());
        // A compound collides on its body's layer, which no collider may be on to notice.
        for (Rigidbody* rb : bodies_)
            if (rb->inWorld_ && rb->compoundInUse_ && rb->Body().getUserIndex() != rb->gameObject()->layer())
                MarkDirty(rb->gameObject());
    }
    Transform::TakeMoved(moved_);
    placing_.clear();
    for (Transform* t : moved_) {
        const auto& comps = t->gameObject()->components();
        for (size_t i = 1; i < comps.size(); ++i) {
            Component* comp = comps[i].get();
            if (auto* c = detail::ComponentAs<Collider>(comp)) {
                if (c->world_ != this) continue;
                if (c->body_)
                    c->body_->moved_ = true;
                else if (c->inWorld_)
                    placing_.push_back(c);
            } else if (auto* rb = detail::ComponentAs<Rigidbody>(comp)) {
                if (rb->world_ == this) rb->moved_ = true;
            }
        }
    }
    // In the order the colliders are held, as Bullet's tree is updated in the order it is told.
    std::sort(placing_.begin(), placing_.end(),
              [](const Collider* a, const Collider* b) { return a->index_ < b->index_; });
    for (Collider* c : placing_) PlaceStatic(c);
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_) continue;
        btRigidBody& body = rb->Body();
        rb->stepStart_ = FromBt(body.getWorldTransform().getOrigin());
        rb->velocityBeforeStep_ = FromBt(body.getLinearVelocity());
        // A sleeping body is watched from the first step it is found asleep: until its transform,
        // a part's or a parent's is written to, it is where it fell asleep. Awake and kinematic
        // bodies move nearly every step and are looked at every step (watching them would list
        // every write-back and every animated bone).
        const bool asleep = !rb->isKinematic_ && !body.isActive();
        if (asleep && rb->watching_ && !rb->moved_) continue;
        if (asleep != rb->watching_) WatchBody(rb, asleep);
        rb->moved_ = false;
        Pose pose = WorldPose(rb->transform());
        rb->depth_ = pose.depth;
        bool refit = FollowOwned(rb, pose.position, pose.rotation, pose.scale);
        if (rb->isKinematic_) {
            body.setWorldTransform(ToBt(pose.position + pose.rotation * rb->Offset(), pose.rotation));
        } else if (refit || Moved(pose.position, rb->lastPosition_) || Turned(pose.rotation, rb->lastRotation_)) {
            // Someone moved the transform (or a parent), or the parts changed: the body goes there.
            btTransform t = ToBt(pose.position + pose.rotation * rb->Offset(), pose.rotation);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.activate(true);
            dynamics_->updateSingleAabb(&body);
        }
        rb->lastPosition_ = pose.position;
        rb->lastRotation_ = pose.rotation;
    }
    Flush();
}

void PhysicsWorld::PlaceStatic(Collider* c) {
    GameObject* go = c->gameObject();
    if (go->layer() != c->layer_) return;  // rebuilt where it is by the next Flush
    Pose pose = WorldPose(go->transform());
    if (Moved(Abs(pose.scale), c->shapeScale_)) {
        MarkDirty(go);
        return;
    }
    if (!Moved(pose.position, c->lastPosition_) && !Turned(pose.rotation, c->lastRotation_)) return;
    Vector3 at = pose.position + pose.rotation * c->offset_;
    c->static_->setWorldTransform(ToBt(at, IsController(c) ? kIdentity : pose.rotation));
    dynamics_->updateSingleAabb(c->static_.get());
    c->lastPosition_ = pose.position;
    c->lastRotation_ = pose.rotation;
}

void PhysicsWorld::WriteBackAfterStep() {
    if (orderDirty_) {
        order_ = bodies_;
        orderDirty_ = false;
    }
    // Parents before children: a child's local pose is worked out from its parent's new pose.
    for (size_t i = 1; i < order_.size(); ++i) {
        Rigidbody* rb = order_[i];
        size_t k = i;
        while (k > 0 && order_[k - 1]->depth_ > rb->depth_) {
            order_[k] = order_[k - 1];
            --k;
        }
        order_[k] = rb;
    }
    for (Rigidbody* rb : order_) {
        if (!rb->inWorld_ || rb->isKinematic_) continue;
        btRigidBody& body = rb->Body();
        if (!body.isActive()) continue;
        const btTransform& t = body.getWorldTransform();
        Quaternion q = glm::normalize(FromBt(t.getRotation()));
        Vector3 p = FromBt(t.getOrigin()) - q * rb->Offset();
        SetWorldPose(rb->transform(), p, q);
        // Kept as the hierarchy gives it back, not as written: far from the centre the two differ
        // by more than a move's tolerance, and the next step would take the rounding for a move
        // by the game and wake the body (a ragdoll lying there would never sleep).
        rb->lastPosition_ = rb->transform()->position();
        rb->lastRotation_ = rb->transform()->rotation();
    }
}

void PhysicsWorld::AddPair(Collider* c0, Collider* c1, bool trigger, uint32_t start, uint32_t count) {
    if (c0->instanceId() > c1->instanceId()) std::swap(c0, c1);
    pairs_.push_back({c0, c1, c0->instanceId(), c1->instanceId(), trigger, start, count});
}

void PhysicsWorld::GatherPairs() {
    pairs_.clear();
    contacts_.clear();
    btCollisionDispatcher& dispatcher = bt_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        Collider* c0 = ColliderOf(o0);
        Collider* c1 = ColliderOf(o1);
        if (!c0 || !c1) continue;
        bool trigger = ((o0->getUserIndex2() | o1->getUserIndex2()) & kTrigger) != 0;
        float limit = trigger ? 0.0f : kContactOffset;
        // Bullet measured these points before the step moved the bodies. A solid pair that was
        // closing in touches by the end of the step (the solver stopped it at the surface).
        Vector3 closing = trigger ? Vector3(0) : (VelocityBeforeStep(c0) - VelocityBeforeStep(c1)) * lastStep_;
        // Each touch belongs to the two colliders whose parts met (a compound body has several).
        Collider* run0 = nullptr;
        Collider* run1 = nullptr;
        auto start = static_cast<uint32_t>(contacts_.size());
        uint32_t touches = 0;
        auto close = [&] {
            if (touches > 0) AddPair(run0, run1, trigger, start, static_cast<uint32_t>(contacts_.size()) - start);
        };
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            float ahead = std::min(0.0f, Dot(closing, FromBt(pt.m_normalWorldOnB)));
            if (pt.getDistance() + ahead > limit) continue;
            Collider* p0 = ColliderOf(o0, pt.m_index0);
            Collider* p1 = ColliderOf(o1, pt.m_index1);
            if (!p0 || !p1) continue;
            if (p0 != run0 || p1 != run1) {
                close();
                run0 = p0;
                run1 = p1;
                start = static_cast<uint32_t>(contacts_.size());
                touches = 0;
            }
            ++touches;
            if (trigger) continue;  // trigger callbacks carry no contact points
            // Bullet's normal points from body 1 towards body 0.
            Vector3 on0 = FromBt(pt.getPositionWorldOnA()), on1 = FromBt(pt.getPositionWorldOnB());
            Vector3 n01 = FromBt(pt.m_normalWorldOnB);
            if (p0->instanceId() > p1->instanceId())
                contacts_.push_back({on1, on0, -n01, pt.getDistance()});
            else
                contacts_.push_back({on0, on1, n01, pt.getDistance()});
        }
        close();
    }
}

void PhysicsWorld::SweepFastBodies() {
    for (Rigidbody* rb : bodies_) {
        if (rb->owned_.empty() || !rb->inWorld_) continue;
        btRigidBody& body = rb->Body();
        if (!body.isActive()) continue;
        Vector3 end = FromBt(body.getWorldTransform().getOrigin());
        Vector3 motion = end - rb->stepStart_;
        // Moves shorter than half its size cannot skip anything; much longer ones are teleports.
        float moved2 = SqrMagnitude(motion);
        if (moved2 <= rb->ccdRadius_ * rb->ccdRadius_ || moved2 > kLongestSweep * kLongestSweep) continue;
        const float moved = std::sqrt(moved2);
        const btVector3 direction = ToBt(motion / moved);
        // A part that moved more than half its own depth along the move may have skipped over thin
        // colliders: it is swept along the step, and what it passed counts as touched.
        btTransform from(body.getWorldTransform().getRotation(), ToBt(rb->stepStart_));
        const btTransform& to = body.getWorldTransform();
        for (Collider* me : rb->owned_) {
            const btCollisionShape* shape = me->shape_.get();
            if (!shape->isConvex() || !me->object_) continue;
            // A trigger may meet any object on a layer it collides with; a solid part only triggers.
            const btCollisionObject* self = me->object_;
            const uint32_t meets = collides_[self->getUserIndex() & 31] &
                                   ((self->getUserIndex2() & kTrigger) ? occupiedLayers_ : triggerLayers_);
            if (meets == 0) continue;
            btTransform local = btTransform::getIdentity();
            if (rb->compoundInUse_) local = PartTransform(me->relPosition_, me->relRotation_, me->offset_, rb->centre_);
            const auto* convex = static_cast<const btConvexShape*>(shape);
            const float reach = HalfDepthAlong(*convex, (to * local).getBasis(), direction);
            if (moved <= reach) continue;
            SweepAll sweep;
            sweep.self = me->object_;
            sweep.matrix = &collides_;
            sweep.group = rb->group_;
            sweep.motion = motion;
            sweep.reach = reach;
            SweepCandidates candidates;
            candidates.sweep = &sweep;
            candidates.shape = convex;
            candidates.from = from * local;
            candidates.to = to * local;
            btVector3 lo, hi, lo2, hi2;
            convex->getAabb(candidates.from, lo, hi);
            convex->getAabb(candidates.to, lo2, hi2);
            lo.setMin(lo2);
            hi.setMax(hi2);
            dynamics_->getBroadphase()->aabbTest(lo, hi, candidates);
            for (int i = 0; i < sweep.count; ++i) {
                Collider* other = ColliderOf(sweep.hits[i].object, sweep.hits[i].child);
                if (!other) continue;
                bool trigger = me->isTrigger_ || ((sweep.hits[i].object->getUserIndex2() & kTrigger) != 0);
                Vector3 p = FromBt(sweep.hits[i].point);
                Vector3 n = Normalize(FromBt(sweep.hits[i].normal));  // on the other, towards the sweeper
                auto start = static_cast<uint32_t>(contacts_.size());
                if (me->instanceId() < other->instanceId())
                    contacts_.push_back({p, p, n, 0.0f});
                else
                    contacts_.push_back({p, p, -n, 0.0f});
                AddPair(me, other, trigger, start, 1);
            }
        }
    }
    // A swept touch of a pair that also has a manifold keeps the manifold's contacts: the
    // manifold's pair was listed first, so among equal pairs the earlier contacts sort first and
    // are the ones unique keeps.
    std::sort(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) {
        return x < y || (x.SameAs(y) && x.contactStart < y.contactStart);
    });
    pairs_.erase(std::unique(pairs_.begin(), pairs_.end(), [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                 pairs_.end());
}

// --- callbacks -----------------------------------------------------------------------------

void PhysicsWorld::Dispatch() {
    events_.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < previous_.size()) {
        if (j == previous_.size() || (i < pairs_.size() && pairs_[i] < previous_[j])) {
            events_.push_back({pairs_[i].a, pairs_[i].b, pairs_[i], Phase::Enter});
            ++i;
        } else if (i == pairs_.size() || previous_[j] < pairs_[i]) {
            Pair gone = previous_[j];
            gone.contactCount = 0;
            events_.push_back({gone.a, gone.b, gone, Phase::Exit});
            ++j;
        } else {
            events_.push_back({pairs_[i].a, pairs_[i].b, pairs_[i], Phase::Stay});
            ++i;
            ++j;
        }
    }
    previous_.swap(pairs_);
    pairs_.clear();
    dispatching_ = true;
    for (const Event& e : events_) {
        Deliver(e, true);
        Deliver(e, false);
    }
    dispatching_ = false;
}

void PhysicsWorld::FillCollision(const Event& e, bool toA) {
    Collider* self = toA ? e.pair.a : e.pair.b;
    Collider* other = toA ? e.pair.b : e.pair.a;
    Collision& c = collision_;
    c.collider = other;
    c.rigidbody = other->body_;
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    c.contacts.clear();
    for (uint32_t k = 0; k < e.pair.contactCount; ++k) {
        const RawContact& raw = contacts_[e.pair.contactStart + k];
        if (toA)
            c.contacts.push_back({raw.onB, raw.normal, raw.separation});
        else
            c.contacts.push_back({raw.onA, -raw.normal, raw.separation});
    }
    c.relativeVelocity = VelocityBeforeStep(self) - VelocityBeforeStep(other);
}

void PhysicsWorld::Deliver(const Event& e, bool toA) {
    Collider* self = toA ? e.a.get() : e.b.get();
    Collider* other = toA ? e.b.get() : e.a.get();
    if (!self || !other || self->world_ != this || other->world_ != this) return;
    if (!e.pair.trigger && IsController(self)) return;  // controllers hear only triggers and hits
    // The collider's object hears it, and the object of the body it is a part of. Most objects
    // touched (the ground, a wall) hold nothing that listens: they cost no collision to fill.
    GameObject* own = self->gameObject();
    Ref<GameObject> carrier(self->body_ && self->body_->gameObject() != own ? self->body_->gameObject() : nullptr);
    bool filled = e.pair.trigger;  // trigger callbacks carry no collision
    if (MayListen(own)) {
        if (!filled) FillCollision(e, toA);
        filled = true;
        DeliverTo(own, e, toA);
    }
    if (GameObject* go = carrier.get())
        if (e.a.get() && e.b.get() && MayListen(go)) {
            if (!filled) FillCollision(e, toA);
            DeliverTo(go, e, toA);
        }
}

bool PhysicsWorld::MayListen(const GameObject* go) {
    const auto& comps = go->components();
    for (size_t i = 1; i < comps.size(); ++i)
        if (MayListen(comps[i].get())) return true;
    return false;
}

bool PhysicsWorld::MayListen(Component* c) {
    // Asked of every component of both sides of every contact, and the answer is the class's:
    // kept per class number.
    static std::array<int8_t, detail::kKeptClasses> answers{};  // 0 not asked yet, 1 listens, -1 not
    auto listens = [c] {
        return !detail::ComponentAs<Collider>(c) && !detail::ComponentAs<Rigidbody>(c) &&
               !detail::ComponentAs<CharacterJoint>(c);
    };
    const uint32_t cls = c->classIndex();
    if (cls == 0 || cls >= answers.size()) return listens();
    int8_t& answer = answers[cls];
    if (answer == 0) answer = listens() ? 1 : -1;
    return answer > 0;
}

void PhysicsWorld::DeliverTo(GameObject* go, const Event& e, bool toA) {
    Collider* other = toA ? e.b.get() : e.a.get();
    Ref<GameObject> alive(go);
    static const char* const kNames[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                             {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
    const char* what = kNames[e.pair.trigger ? 1 : 0][static_cast<int>(e.phase)];
    // Index loop: a handler may add components to the object.
    for (size_t i = 1; alive && i < go->components().size(); ++i) {
        Component* comp = go->components()[i].get();
        if (!MayListen(comp)) continue;
        try {
            if (e.pair.trigger) {
                if (e.phase == Phase::Enter)
                    comp->OnTriggerEnter(other);
                else if (e.phase == Phase::Stay)
                    comp->OnTriggerStay(other);
                else
                    comp->OnTriggerExit(other);
            } else {
                if (e.phase == Phase::Enter)
                    comp->OnCollisionEnter(collision_);
                else if (e.phase == Phase::Stay)
                    comp->OnCollisionStay(collision_);
                else
                    comp->OnCollisionExit(collision_);
            }
        } catch (const std::exception& ex) {
            Log::Error(Describe(comp) + ": " + what + " failed: " + ex.what());
        } catch (...) {
            Log::Error(Describe(comp) + ": " + what + " failed");
        }
        // The other side may be gone now; the rest of this object's components are spared a
        // dangling collider.
        if (!(toA ? e.b.get() : e.a.get())) return;
    }
}

}  // namespace engine
