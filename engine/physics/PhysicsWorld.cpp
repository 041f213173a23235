#include "engine/physics/PhysicsWorld.h"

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

using namespace physics_detail;

namespace {

// Solid pairs count as touching while their surfaces are this close (world units); Bullet keeps
// resting contacts hovering around zero separation.
constexpr float kContactOffset = 0.01f;
constexpr int kSolverIterations = 30;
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
        return PairWanted(a, b, *matrix);
    }
};
/// Every object a fast body's shape passes through during a step, triggers included.
struct SweepAll : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const LayerMatrix* matrix = nullptr;
    struct Hit {
        const btCollisionObject* object;
        btVector3 point, normal;
    };
    Hit hits[8];
    int count = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->getUserPointer() || !PairWanted(self, o, *matrix)) return false;
        // Bullet's own sweep stops a solid body at solid colliders; triggers are ours to find.
        return ((self->getUserIndex2() | o->getUserIndex2()) & kTrigger) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (count == 8) return 1;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        for (int i = 0; i < count; ++i)
            if (hits[i].object == r.m_hitCollisionObject) return 1;
        hits[count++] = {r.m_hitCollisionObject, r.m_hitPointLocal, n};
        return 1;  // keep looking: we want every object on the way, not the nearest
    }
};

bool IsController(const Collider* c) { return dynamic_cast<const CharacterController*>(c) != nullptr; }

}  // namespace

struct PhysicsWorld::Bullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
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
    // Bullet's default of 10; a limb whipped against its limit needs about 30.
    dynamics_->getSolverInfo().m_numIterations = kSolverIterations;
    // Room for a full fight's contacts, so that steps do not allocate as contacts come and go.
    pairs_.reserve(512);
    previous_.reserve(512);
    events_.reserve(1024);
    contacts_.reserve(2048);
    collision_.contacts.reserve(8);
    dirty_.reserve(64);
    flushing_.reserve(64);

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
        ExtractBody(rb);
        rb->world_ = nullptr;
        rb->primary_ = nullptr;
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
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32) {
            out = v.get<int>();
            return true;
        }
        return false;
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (it.key() == "gravity") {
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                return "/gravity: expected [x, y, z]";
            g = Vector3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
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
    Rigidbody* rb = c->body_;
    if (rb && rb->primary_ == c) {
        // The body loses its shape: it goes out of the world until the object is rebuilt.
        ExtractBody(rb);
        rb->Body().setCollisionShape(&bt_->empty);
        rb->Body().setUserPointer(nullptr);
        rb->primary_ = nullptr;
    }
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
        }
    ExtractBody(rb);
    if (Collider* c = rb->primary_) {
        c->body_ = nullptr;
        c->object_ = nullptr;
        c->inWorld_ = false;
        rb->Body().setCollisionShape(&bt_->empty);
        rb->Body().setUserPointer(nullptr);
    }
    rb->primary_ = nullptr;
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
    for (CharacterJoint* j : joints_)
        if (j->dirty_) BuildJoint(j);
}

void PhysicsWorld::Rebuild(GameObject* go) {
    Rigidbody* rb = go->GetComponent<Rigidbody>();
    if (rb && rb->world_ != this) rb = nullptr;
    if (rb) ExtractBody(rb);
    Collider* primary = nullptr;
    const auto& comps = go->components();
    for (size_t i = 1; i < comps.size(); ++i) {
        auto* c = dynamic_cast<Collider*>(comps[i].get());
        if (!c || c->world_ != this) continue;
        Extract(c);
        if (rb && !primary && !IsController(c)) primary = c;
    }
    Pose pose = WorldPose(go->transform());
    Vector3 scale = Abs(pose.scale);
    for (size_t i = 1; i < comps.size(); ++i) {
        auto* c = dynamic_cast<Collider*>(comps[i].get());
        if (!c || c->world_ != this) continue;
        if (c->shapeDirty_ || Moved(scale, c->shapeScale_)) {
            if (c->static_) c->static_->setCollisionShape(&bt_->empty);
            if (rb && rb->body_ && rb->body_->getCollisionShape() == c->shape_.get())
                rb->body_->setCollisionShape(&bt_->empty);
            c->BuildShape(scale);
        }
        c->layer_ = go->layer();
        if (c == primary) {
            c->body_ = rb;
            c->object_ = &rb->Body();
            continue;
        }
        c->body_ = nullptr;
        Insert(c);
    }
    if (rb) {
        rb->primary_ = primary;
        InsertBody(rb);
    }
    for (CharacterJoint* j : joints_)
        if (j->gameObject() == go || (rb && j->connectedBody_.get() == rb)) j->dirty_ = true;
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
    o->setFriction(0.6f);
    dynamics_->addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // Static colliders sleep: Bullet then neither refreshes their bounds every step nor tests
    // them against sleeping bodies (whose last contacts stand, so resting pairs stay reported).
    o->forceActivationState(controller ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c->lastPosition_ = pose.position;
    c->lastRotation_ = pose.rotation;
    c->inWorld_ = true;
}

void PhysicsWorld::Extract(Collider* c) {
    if (!c->inWorld_) return;
    if (c->body_) {
        if (c->body_->inWorld_) ExtractBody(c->body_);
    } else if (c->static_) {
        dynamics_->removeCollisionObject(c->static_.get());
    }
    c->inWorld_ = false;
}

void PhysicsWorld::InsertBody(Rigidbody* rb) {
    btRigidBody& body = rb->Body();
    Collider* c = rb->primary_;
    body.setCollisionShape(c ? c->shape_.get() : static_cast<btCollisionShape*>(&bt_->empty));
    body.setUserPointer(c);
    body.setUserIndex(c ? c->layer_ : 0);
    int roles = kHasBody | (rb->isKinematic_ ? 0 : kDynamic) | (c && c->isTrigger_ ? kTrigger : 0);
    body.setUserIndex2(roles);
    body.setFriction(0.6f);
    rb->ccdRadius_ = 0;
    if (c) {
        btVector3 lo, hi;
        c->shape_->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        rb->ccdRadius_ = std::max(0.0f, std::min(ext.x(), std::min(ext.y(), ext.z())));
    }
    Pose pose = WorldPose(rb->transform());
    btTransform t = ToBt(pose.position + pose.rotation * rb->Offset(), pose.rotation);
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    rb->lastPosition_ = pose.position;
    rb->lastRotation_ = pose.rotation;
    rb->depth_ = pose.depth;
    rb->ApplyMassAndFlags();
    dynamics_->addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // addRigidBody resets gravity and sleeps mass-0 bodies: settle both after it.
    rb->ApplyMassAndFlags();
    if (rb->isKinematic_) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    rb->inWorld_ = true;
    if (c) c->inWorld_ = true;
    for (CharacterJoint* j : joints_)
        if (j->gameObject() == rb->gameObject() || j->connectedBody_.get() == rb) j->dirty_ = true;
}

void PhysicsWorld::ExtractBody(Rigidbody* rb) {
    if (!rb->inWorld_) return;
    dynamics_->removeRigidBody(&rb->Body());
    rb->inWorld_ = false;
    if (rb->primary_) rb->primary_->inWorld_ = false;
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
    if (auto* cc = dynamic_cast<const CharacterController*>(c)) return cc->velocity();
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
    for (Collider* c : colliders_) {
        GameObject* go = c->gameObject();
        if (go->layer() != c->layer_) {
            MarkDirty(go);
            continue;
        }
        if (c->body_ || !c->inWorld_) continue;
        Pose pose = WorldPose(go->transform());
        if (Moved(Abs(pose.scale), c->shapeScale_)) {
            MarkDirty(go);
            continue;
        }
        if (!Moved(pose.position, c->lastPosition_) && !Turned(pose.rotation, c->lastRotation_)) continue;
        Vector3 at = pose.position + pose.rotation * c->offset_;
        c->static_->setWorldTransform(ToBt(at, IsController(c) ? kIdentity : pose.rotation));
        dynamics_->updateSingleAabb(c->static_.get());
        c->lastPosition_ = pose.position;
        c->lastRotation_ = pose.rotation;
    }
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_) continue;
        Pose pose = WorldPose(rb->transform());
        rb->depth_ = pose.depth;
        if (rb->primary_ && Moved(Abs(pose.scale), rb->primary_->shapeScale_)) MarkDirty(rb->gameObject());
        btRigidBody& body = rb->Body();
        rb->stepStart_ = FromBt(body.getWorldTransform().getOrigin());
        if (rb->isKinematic_) {
            body.setWorldTransform(ToBt(pose.position + pose.rotation * rb->Offset(), pose.rotation));
        } else if (Moved(pose.position, rb->lastPosition_) || Turned(pose.rotation, rb->lastRotation_)) {
            // Someone moved the transform (or a parent): the body jumps there.
            btTransform t = ToBt(pose.position + pose.rotation * rb->Offset(), pose.rotation);
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.activate(true);
            dynamics_->updateSingleAabb(&body);
        }
        rb->lastPosition_ = pose.position;
        rb->lastRotation_ = pose.rotation;
        rb->velocityBeforeStep_ = FromBt(body.getLinearVelocity());
    }
    Flush();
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
        rb->lastPosition_ = p;
        rb->lastRotation_ = q;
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
        bool swapped = c0->instanceId() > c1->instanceId();
        // Bullet measured these points before the step moved the bodies. A solid pair that was
        // closing in touches by the end of the step (the solver stopped it at the surface).
        Vector3 closing = trigger ? Vector3(0) : (VelocityBeforeStep(c0) - VelocityBeforeStep(c1)) * lastStep_;
        auto start = static_cast<uint32_t>(contacts_.size());
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            float ahead = std::min(0.0f, Dot(closing, FromBt(pt.m_normalWorldOnB)));
            if (pt.getDistance() + ahead > limit) continue;
            // Bullet's normal points from body 1 towards body 0.
            Vector3 on0 = FromBt(pt.getPositionWorldOnA()), on1 = FromBt(pt.getPositionWorldOnB());
            Vector3 n01 = FromBt(pt.m_normalWorldOnB);
            if (swapped)
                contacts_.push_back({on1, on0, -n01, pt.getDistance()});
            else
                contacts_.push_back({on0, on1, n01, pt.getDistance()});
        }
        auto count = static_cast<uint32_t>(contacts_.size()) - start;
        if (count == 0) continue;
        AddPair(c0, c1, trigger, start, count);
    }
}

void PhysicsWorld::SweepFastBodies() {
    for (Rigidbody* rb : bodies_) {
        Collider* me = rb->primary_;
        if (!me || !rb->inWorld_) continue;
        btRigidBody& body = rb->Body();
        if (!body.isActive()) continue;
        Vector3 end = FromBt(body.getWorldTransform().getOrigin());
        Vector3 motion = end - rb->stepStart_;
        // Moves shorter than half its size cannot skip anything; much longer ones are teleports.
        float moved2 = SqrMagnitude(motion);
        if (moved2 <= rb->ccdRadius_ * rb->ccdRadius_ || moved2 > kLongestSweep * kLongestSweep) continue;
        // A body that moved more than its own half size this step may have skipped over thin
        // colliders: sweep its shape along the step and count what it passed as touched.
        const btCollisionShape* shape = me->shape_.get();
        if (!shape->isConvex()) continue;
        btTransform from(body.getWorldTransform().getRotation(), ToBt(rb->stepStart_));
        btTransform to = body.getWorldTransform();
        SweepAll sweep;
        sweep.self = &body;
        sweep.matrix = &collides_;
        dynamics_->convexSweepTest(static_cast<const btConvexShape*>(shape), from, to, sweep);
        for (int i = 0; i < sweep.count; ++i) {
            Collider* other = ColliderOf(sweep.hits[i].object);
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
    std::sort(pairs_.begin(), pairs_.end());
    // A swept touch of a pair that also has a manifold keeps the manifold's contacts.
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
    c.rigidbody = other->attachedRigidbody();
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
    GameObject* go = self->gameObject();
    Ref<GameObject> alive(go);
    if (!e.pair.trigger) FillCollision(e, toA);
    static const char* const kNames[2][3] = {{"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"},
                                             {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"}};
    const char* what = kNames[e.pair.trigger ? 1 : 0][static_cast<int>(e.phase)];
    // Index loop: a handler may add components to the object.
    for (size_t i = 1; alive && i < go->components().size(); ++i) {
        Component* comp = go->components()[i].get();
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
