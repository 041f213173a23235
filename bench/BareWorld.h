#pragma once
// The bare-Bullet side of a benchmark, made from our physics world as it stands: a
// btDiscreteDynamicsWorld of its own holding copies of the same bodies, shapes (its own compounds
// of the same parts), joints, pair filter answers, solver and world settings, built in the same
// order from the same broadphase counters, at the moment our world's Bullet caches are made fresh
// by taking every object out and putting it back in the same order. What the game does to the
// bodies between steps (kinematic poses, carried triggers, moved colliders, velocities, forces,
// sleep states, shapes resized in place, compound parts moved) is recorded from our run and handed
// to the bare world before each of its steps, as our adapter hands it to Bullet; the bare world
// then does Bullet's work alone. Both worlds then step bit-identically, which Replay checks.
//   BareCopy worlds(physics);  worlds.Reserve(frames);
//   each frame: worlds.RecordBefore(); <our frame or step>; worlds.RecordAfter();
//   double seconds = worlds.Replay(physics, dt, error);  // < 0: not comparable, error says why
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BareBullet.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace bench {

using engine::Collider;
using engine::PhysicsWorld;
using engine::Rigidbody;

/// Our pair filter's answers, asked once per pair of objects when the copy is made (nothing may
/// change a layer, role or owner while it is measured); the copies carry their index.
struct TableFilter : btOverlapFilterCallback {
    std::vector<char> wanted;
    int n = 0;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        return wanted[static_cast<size_t>(a * n + b)] != 0;
    }
};

/// How an object of our world is driven between steps.
enum class Role { Dynamic, Kinematic, CarriedTrigger, Static };

inline Role RoleOf(const btCollisionObject* o) {
    if (const btRigidBody* rb = btRigidBody::upcast(o))
        if (rb->getInvMass() > 0 && !rb->isKinematicObject()) return Role::Dynamic;
    if (btRigidBody::upcast(o)) return Role::Kinematic;
    // A compound body's triggers are objects of their own that it carries, placed every step.
    const int carried = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if ((o->getCollisionFlags() & carried) == carried && o->getActivationState() == DISABLE_DEACTIVATION)
        return Role::CarriedTrigger;
    return Role::Static;  // colliders without a body, controllers among them: placed when they move
}

/// What the game sets on a dynamic body between steps, as it stands when a step begins.
struct BodyInput {
    btVector3 linear, angular, force, torque;
    int activation;
    btScalar deactivation;
};

/// A resizable shape as our step used it: its size, and its place in its compound.
struct ShapeInput {
    btVector3 dims;
    btScalar margin;
    btTransform child;
};

/// What our adapter sets when a body's parts moved or were resized: its inertia and sweep size.
struct MassInput {
    btVector3 invInertia;
    btScalar ccdThreshold, ccdRadius;
};

/// Our world with its Bullet caches made fresh (every object and joint out, then back in the same
/// order), and the bare copy of it made beside it from the same state.
struct BareCopy {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btConstraintSolver> solver = engine::MakeJointSolver();  // our world's solver
    btDiscreteDynamicsWorld bare{&dispatcher, &broadphase, solver.get(), &config};
    TableFilter filter;
    std::vector<std::unique_ptr<btCollisionShape>> compounds;
    std::vector<std::unique_ptr<btCollisionObject>> copies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::vector<btCollisionObject*> ours;  // ours[i] is copied by copies[i]
    std::vector<Role> roles;
    std::vector<float> drag, angularDrag;
    std::vector<int> placedWhenMoved;   // static indices in the order our adapter places them
    std::vector<ShapePart> parts;       // every shape our adapter may resize or move in place
    std::vector<char> compoundChanged;  // per part: its compound was relaid this step

    // The recording, sized by Reserve so that recording allocates nothing while measured.
    std::vector<BodyInput> inputs;
    std::vector<MassInput> masses;
    std::vector<btTransform> poses;
    std::vector<ShapeInput> shapes;
    int frames = 0, room = 0;

    explicit BareCopy(PhysicsWorld& physics) {
        btDiscreteDynamicsWorld& src = physics.bullet();
        const int n = src.getNumCollisionObjects();
        struct Entry {
            int group, mask, activation;
            btScalar deactivation;
            btVector3 gravity;
        };
        std::vector<Entry> entries(static_cast<size_t>(n));
        struct Joint {
            btTypedConstraint* c;
            bool noCollision;
        };
        std::vector<Joint> links;
        for (int i = 0; i < src.getNumConstraints(); ++i) {
            btTypedConstraint* c = src.getConstraint(i);
            bool noCollision = false;
            for (int k = 0; k < c->getRigidBodyA().getNumConstraintRefs(); ++k)
                noCollision |= c->getRigidBodyA().getConstraintRef(k) == c;
            links.push_back({c, noCollision});
        }
        filter.n = n;
        filter.wanted.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
        btOverlapFilterCallback* ourFilter = src.getPairCache()->getOverlapFilterCallback();
        for (int i = 0; i < n; ++i) {
            btCollisionObject* o = src.getCollisionObjectArray()[i];
            ours.push_back(o);
            btBroadphaseProxy* p = o->getBroadphaseHandle();
            btRigidBody* rb = btRigidBody::upcast(o);
            entries[static_cast<size_t>(i)] = {p->m_collisionFilterGroup, p->m_collisionFilterMask,
                                               o->getActivationState(), o->getDeactivationTime(),
                                               rb ? rb->getGravity() : btVector3(0, 0, 0)};
            for (int j = 0; j < n; ++j) {
                btBroadphaseProxy* q = src.getCollisionObjectArray()[j]->getBroadphaseHandle();
                filter.wanted[static_cast<size_t>(i * n + j)] = i != j && ourFilter->needBroadphaseCollision(p, q);
            }
        }

        // Ours taken apart, last first, so that nothing is reordered on the way out.
        for (int i = static_cast<int>(links.size()) - 1; i >= 0; --i)
            src.removeConstraint(links[static_cast<size_t>(i)].c);
        for (int i = n - 1; i >= 0; --i) {
            if (btRigidBody* rb = btRigidBody::upcast(ours[static_cast<size_t>(i)]))
                src.removeRigidBody(rb);
            else
                src.removeCollisionObject(ours[static_cast<size_t>(i)]);
        }

        // The bare world: the same settings, and the same broadphase counters that our emptied
        // broadphase goes on with (they steer its tree and its pair order).
        bare.setGravity(src.getGravity());
        bare.getSolverInfo() = src.getSolverInfo();
        // Both solvers start without the joints' impulses of earlier steps.
        src.getConstraintSolver()->reset();
        bare.setForceUpdateAllAabbs(src.getForceUpdateAllAabbs());
        dispatcher.setDispatcherFlags(static_cast<btCollisionDispatcher*>(src.getDispatcher())->getDispatcherFlags());
        bare.getPairCache()->setOverlapFilterCallback(&filter);
        auto& from = *static_cast<btDbvtBroadphase*>(src.getBroadphase());
        broadphase.m_prediction = from.m_prediction;
        broadphase.m_stageCurrent = from.m_stageCurrent;
        broadphase.m_fupdates = from.m_fupdates;
        broadphase.m_dupdates = from.m_dupdates;
        broadphase.m_cupdates = from.m_cupdates;
        broadphase.m_newpairs = from.m_newpairs;
        broadphase.m_fixedleft = from.m_fixedleft;
        broadphase.m_updates_call = from.m_updates_call;
        broadphase.m_updates_done = from.m_updates_done;
        broadphase.m_updates_ratio = from.m_updates_ratio;
        broadphase.m_pid = from.m_pid;
        broadphase.m_cid = from.m_cid;
        broadphase.m_gid = from.m_gid;
        broadphase.m_deferedcollide = from.m_deferedcollide;
        broadphase.m_needcleanup = from.m_needcleanup;
        for (int s = 0; s < 2; ++s) {
            broadphase.m_sets[s].m_opath = from.m_sets[s].m_opath;
            broadphase.m_sets[s].m_lkhd = from.m_sets[s].m_lkhd;
        }

        for (int i = 0; i < n; ++i) {
            btCollisionObject* o = ours[static_cast<size_t>(i)];
            std::unique_ptr<btCollisionObject> copy;
            if (btRigidBody* rb = btRigidBody::upcast(o)) {
                float mass = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
                btRigidBody::btRigidBodyConstructionInfo info(
                    mass, nullptr, ShapeLike(rb->getCollisionShape(), compounds, parts), rb->getLocalInertia());
                info.m_startWorldTransform = rb->getWorldTransform();
                info.m_linearDamping = rb->getLinearDamping();
                info.m_angularDamping = rb->getAngularDamping();
                info.m_linearSleepingThreshold = rb->getLinearSleepingThreshold();
                info.m_angularSleepingThreshold = rb->getAngularSleepingThreshold();
                auto body = std::make_unique<btRigidBody>(info);
                body->setMassProps(mass, rb->getLocalInertia());
                body->setFlags(rb->getFlags());
                body->setLinearFactor(rb->getLinearFactor());
                body->setAngularFactor(rb->getAngularFactor());
                body->setLinearVelocity(rb->getLinearVelocity());
                body->setAngularVelocity(rb->getAngularVelocity());
                body->setInterpolationLinearVelocity(rb->getInterpolationLinearVelocity());
                body->setInterpolationAngularVelocity(rb->getInterpolationAngularVelocity());
                body->applyCentralForce(rb->getTotalForce());
                body->applyTorque(rb->getTotalTorque());
                body->setInvInertiaDiagLocal(rb->getInvInertiaDiagLocal());
                body->updateInertiaTensor();
                copy = std::move(body);
            } else {
                copy = std::make_unique<btCollisionObject>();
                copy->setCollisionShape(ShapeLike(o->getCollisionShape(), compounds, parts));
                copy->setWorldTransform(o->getWorldTransform());
            }
            copy->setInterpolationWorldTransform(o->getInterpolationWorldTransform());
            copy->setCollisionFlags(o->getCollisionFlags());
            copy->setFriction(o->getFriction());
            copy->setRollingFriction(o->getRollingFriction());
            copy->setSpinningFriction(o->getSpinningFriction());
            copy->setRestitution(o->getRestitution());
            copy->setAnisotropicFriction(o->getAnisotropicFriction());
            copy->setContactProcessingThreshold(o->getContactProcessingThreshold());
            copy->setCcdMotionThreshold(o->getCcdMotionThreshold());
            copy->setCcdSweptSphereRadius(o->getCcdSweptSphereRadius());
            copy->setHitFraction(o->getHitFraction());
            copy->setUserIndex(i);
            copies.push_back(std::move(copy));
            roles.push_back(RoleOf(o));
            float linear = 0, angular = 0;
            if (auto* part = static_cast<Collider*>(o->getUserPointer()))
                if (Rigidbody* body = part->attachedRigidbody(); body && btRigidBody::upcast(o)) {
                    linear = body->drag();
                    angular = body->angularDrag();
                }
            drag.push_back(linear);
            angularDrag.push_back(angular);
        }

        // Both put back together in the same order, each object's state restored after it is in.
        auto put = [&](btDiscreteDynamicsWorld& world, btCollisionObject* o, const Entry& e) {
            if (btRigidBody* rb = btRigidBody::upcast(o)) {
                world.addRigidBody(rb, e.group, e.mask);
                rb->setGravity(e.gravity);
            } else {
                world.addCollisionObject(o, e.group, e.mask);
            }
            o->forceActivationState(e.activation);
            o->setDeactivationTime(e.deactivation);
        };
        for (int i = 0; i < n; ++i) put(src, ours[static_cast<size_t>(i)], entries[static_cast<size_t>(i)]);
        for (const Joint& j : links) src.addConstraint(j.c, j.noCollision);
        for (int i = 0; i < n; ++i) put(bare, copies[static_cast<size_t>(i)].get(), entries[static_cast<size_t>(i)]);

        auto copyOf = [&](const btRigidBody& rb) -> btRigidBody& {
            for (size_t i = 0; i < ours.size(); ++i)
                if (ours[i] == &rb) return *btRigidBody::upcast(copies[i].get());
            throw std::runtime_error("a joint's body is not in the world");
        };
        for (const Joint& j : links) {
            auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.c);
            auto copy = JointLike(*c, copyOf(c->getRigidBodyA()), copyOf(c->getRigidBodyB()));
            bare.addConstraint(copy.get(), j.noCollision);
            joints.push_back(std::move(copy));
        }

        // Our adapter places the colliders that move without a body in the order it holds them,
        // which is the order they were made in.
        for (int i = 0; i < n; ++i)
            if (roles[static_cast<size_t>(i)] == Role::Static) placedWhenMoved.push_back(i);
        std::sort(placedWhenMoved.begin(), placedWhenMoved.end(), [&](int a, int b) {
            auto id = [&](int k) {
                auto* c = static_cast<Collider*>(ours[static_cast<size_t>(k)]->getUserPointer());
                return c ? c->instanceId() : 0;
            };
            return id(a) < id(b);
        });
    }

    ~BareCopy() {
        for (auto& j : joints) bare.removeConstraint(j.get());
        for (auto& o : copies) {
            if (btRigidBody* rb = btRigidBody::upcast(o.get()))
                bare.removeRigidBody(rb);
            else
                bare.removeCollisionObject(o.get());
        }
    }

    /// Our world still holds the same objects in the same order with the same roles.
    bool Unchanged(PhysicsWorld& physics) const {
        btDiscreteDynamicsWorld& src = physics.bullet();
        if (src.getNumCollisionObjects() != static_cast<int>(ours.size()) ||
            src.getNumConstraints() != static_cast<int>(joints.size()))
            return false;
        for (size_t i = 0; i < ours.size(); ++i)
            if (src.getCollisionObjectArray()[static_cast<int>(i)] != ours[i] || RoleOf(ours[i]) != roles[i])
                return false;
        return true;
    }

    /// Room for `count` recorded frames.
    void Reserve(int count) {
        const size_t n = ours.size(), k = static_cast<size_t>(count);
        const btVector3 zero(0, 0, 0);
        inputs.assign(n * k, {zero, zero, zero, zero, 0, 0});
        masses.assign(n * k, {zero, 0, 0});
        poses.assign(n * k, btTransform::getIdentity());
        shapes.assign(parts.size() * k, {zero, 0, btTransform::getIdentity()});
        compoundChanged.assign(parts.size(), 0);
        room = count;
        frames = 0;
    }

    /// Before one of our frames (or steps): what the game set on the dynamic bodies.
    void RecordBefore() {
        if (frames >= room) throw std::logic_error("more frames recorded than reserved");
        BodyInput* out = &inputs[static_cast<size_t>(frames) * ours.size()];
        for (size_t i = 0; i < ours.size(); ++i) {
            if (roles[i] != Role::Dynamic) continue;
            const btRigidBody* rb = btRigidBody::upcast(ours[i]);
            out[i] = {rb->getLinearVelocity(), rb->getAngularVelocity(), rb->getTotalForce(),
                      rb->getTotalTorque(),    rb->getActivationState(), rb->getDeactivationTime()};
        }
    }
    /// After it: where our step had the other objects, and the shapes, parts, inertia and sweep
    /// sizes it stepped with (our adapter sets them while it syncs, just before Bullet's step).
    void RecordAfter() {
        const size_t n = ours.size(), at = static_cast<size_t>(frames);
        btTransform* pose = &poses[at * n];
        MassInput* mass = &masses[at * n];
        for (size_t i = 0; i < n; ++i) {
            if (roles[i] != Role::Dynamic) {
                pose[i] = ours[i]->getWorldTransform();
                continue;
            }
            const btRigidBody* rb = btRigidBody::upcast(ours[i]);
            mass[i] = {rb->getInvInertiaDiagLocal(), rb->getCcdMotionThreshold(), rb->getCcdSweptSphereRadius()};
        }
        ShapeInput* shape = &shapes[at * parts.size()];
        for (size_t i = 0; i < parts.size(); ++i) {
            const ShapePart& p = parts[i];
            shape[i].dims = p.ours->getImplicitShapeDimensions();
            shape[i].margin = p.ours->btConvexInternalShape::getMargin();
            if (p.ourCompound) shape[i].child = p.ourCompound->getChildTransform(p.child);
        }
        ++frames;
    }

    /// One step as our adapter takes it: the shapes as it resized and laid them out, what the game
    /// set, the drag rule, then Bullet's step.
    void Step(const BodyInput* in, const MassInput* mass, const btTransform* poses, const ShapeInput* shape, float dt) {
        bool relaid = false;
        for (size_t i = 0; i < parts.size(); ++i) {
            ShapePart& p = parts[i];
            const ShapeInput& s = shape[i];
            if (!(p.copy->getImplicitShapeDimensions() == s.dims) ||
                p.copy->btConvexInternalShape::getMargin() != s.margin) {
                p.copy->setImplicitShapeDimensions(s.dims);
                p.copy->btConvexInternalShape::setMargin(s.margin);
                compoundChanged[i] = p.compound != nullptr;
                relaid |= p.compound != nullptr;
            }
            if (p.compound && !(p.compound->getChildTransform(p.child) == s.child)) {
                p.compound->getChildList()[p.child].m_transform = s.child;
                compoundChanged[i] = 1;
                relaid = true;
            }
        }
        // A compound whose parts changed has every part's bounds refreshed in order, as our
        // adapter lays a body's parts out again.
        for (size_t i = 0; relaid && i < parts.size(); ++i) {
            if (!compoundChanged[i]) continue;
            btCompoundShape* compound = parts[i].compound;
            btCompoundShapeChild* children = compound->getChildList();
            for (int c = 0; c < compound->getNumChildShapes(); ++c) {
                btCompoundShapeChild& part = children[c];
                if (part.m_node && compound->getDynamicAabbTree()) {
                    btVector3 lo, hi;
                    part.m_childShape->getAabb(part.m_transform, lo, hi);
                    btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
                    compound->getDynamicAabbTree()->update(part.m_node, bounds);
                }
            }
            compound->recalculateLocalAabb();
            for (size_t k = i; k < parts.size(); ++k)
                if (parts[k].compound == compound) compoundChanged[k] = 0;
        }
        for (int i : placedWhenMoved) {
            btCollisionObject* o = copies[static_cast<size_t>(i)].get();
            if (o->getWorldTransform() == poses[i]) continue;
            o->setWorldTransform(poses[i]);
            bare.updateSingleAabb(o);
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            btCollisionObject* o = copies[i].get();
            switch (roles[i]) {
                case Role::Kinematic:
                    o->setWorldTransform(poses[i]);
                    break;
                case Role::CarriedTrigger:
                    // Placed, as our adapter places them, only where the body took them elsewhere.
                    if (o->getWorldTransform() == poses[i]) break;
                    o->setWorldTransform(poses[i]);
                    bare.updateSingleAabb(o);
                    break;
                case Role::Dynamic: {
                    auto* rb = btRigidBody::upcast(o);
                    const BodyInput& b = in[i];
                    const MassInput& m = mass[i];
                    if (!(rb->getInvInertiaDiagLocal() == m.invInertia)) {
                        rb->setInvInertiaDiagLocal(m.invInertia);
                        rb->updateInertiaTensor();
                    }
                    rb->setCcdMotionThreshold(m.ccdThreshold);
                    rb->setCcdSweptSphereRadius(m.ccdRadius);
                    rb->setLinearVelocity(b.linear);
                    rb->setAngularVelocity(b.angular);
                    rb->clearForces();
                    rb->applyCentralForce(b.force);
                    rb->applyTorque(b.torque);
                    rb->forceActivationState(b.activation);
                    rb->setDeactivationTime(b.deactivation);
                    break;
                }
                case Role::Static:
                    break;
            }
        }
        for (size_t i = 0; i < copies.size(); ++i) {
            if (roles[i] != Role::Dynamic) continue;
            ApplyDrag(*btRigidBody::upcast(copies[i].get()), drag[i], angularDrag[i], dt);
        }
        bare.stepSimulation(dt, 0, dt);
    }

    /// Bodies whose transform or velocity differs in any bit between the two worlds.
    int Differences() const {
        int differ = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const btRigidBody* a = btRigidBody::upcast(ours[i]);
            const btRigidBody* b = btRigidBody::upcast(copies[i].get());
            if (!a) continue;
            const btTransform& ta = a->getWorldTransform();
            const btTransform& tb = b->getWorldTransform();
            bool same = std::memcmp(&ta, &tb, sizeof(btTransform)) == 0;
            same = same && std::memcmp(&a->getLinearVelocity(), &b->getLinearVelocity(), sizeof(btVector3)) == 0;
            same = same && std::memcmp(&a->getAngularVelocity(), &b->getAngularVelocity(), sizeof(btVector3)) == 0;
            differ += same ? 0 : 1;
        }
        return differ;
    }

    /// Plays the recorded frames in the copy and returns the seconds it took; negative, with
    /// `error` saying why, when the two worlds did not hold the same bodies through the run or did
    /// not end bit-identical, so no ratio is fair.
    double Replay(PhysicsWorld& physics, float dt, std::string& error) {
        if (!Unchanged(physics)) {
            error = "bodies were added, removed or switched while they were measured";
            return -1;
        }
        const size_t n = ours.size(), m = parts.size();
        auto start = std::chrono::steady_clock::now();
        for (size_t k = 0; k < static_cast<size_t>(frames); ++k)
            Step(&inputs[k * n], &masses[k * n], &poses[k * n], &shapes[k * m], dt);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (int differ = Differences()) {
            error = std::to_string(differ) + " bodies differ between the two worlds";
            return -1;
        }
        return seconds;
    }

    int Bodies() const {
        int count = 0;
        for (const auto& o : copies) count += btRigidBody::upcast(o.get()) ? 1 : 0;
        return count;
    }
};

}  // namespace bench
