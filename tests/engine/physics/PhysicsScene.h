#pragma once
// Small physics scenes for the tests: a headless world stepped one physics step per frame, and
// helpers that build bodies and colliders the way scene files do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace physics_test {

using namespace engine;

/// Writes down every contact callback its object receives, with the physics step it came in.
class ContactLog : public Component {
public:
    struct Entry {
        std::string what;   // "TriggerEnter", "CollisionStay", "Hit", ...
        std::string other;  // the other object's name
        int step;
    };
    std::vector<Entry> entries;
    Collision lastCollision;
    std::vector<ControllerColliderHit> hits;

    int Count(const std::string& what, const std::string& other = "") const {
        int n = 0;
        for (const Entry& e : entries)
            if (e.what == what && (other.empty() || e.other == other)) ++n;
        return n;
    }
    void OnTriggerEnter(Collider* c) override { Note("TriggerEnter", c); }
    void OnTriggerStay(Collider* c) override { Note("TriggerStay", c); }
    void OnTriggerExit(Collider* c) override { Note("TriggerExit", c); }
    void OnCollisionEnter(const Collision& c) override {
        lastCollision = c;
        Note("CollisionEnter", c.collider);
    }
    void OnCollisionStay(const Collision& c) override {
        lastCollision = c;
        Note("CollisionStay", c.collider);
    }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider); }
    void OnControllerColliderHit(const ControllerColliderHit& h) override {
        hits.push_back(h);
        Note("Hit", h.collider);
    }

private:
    void Note(const char* what, Collider* c) {
        entries.push_back(
            {what, c ? c->gameObject()->name() : "?", World::Current().FindSystem<PhysicsWorld>()->stepCount()});
    }
};

class PhysicsScene : public ::testing::Test {
protected:
    static constexpr double kStep = 0.02;  // one frame = one physics step

    testing_support::TestWorld tw;

    PhysicsWorld& physics() { return tw.world().System<PhysicsWorld>(); }
    void Steps(int n) { tw.Step(n, kStep); }

    GameObject* Object(const std::string& name, const Vector3& at, int layer = 0) {
        GameObject* go = GameObject::Create(name);
        go->transform()->position(at);
        go->layer(layer);
        return go;
    }
    BoxCollider* Box(GameObject* go, const Vector3& size, bool trigger = false) {
        auto* c = go->AddComponent<BoxCollider>();
        c->size(size);
        c->isTrigger(trigger);
        return c;
    }
    SphereCollider* Sphere(GameObject* go, float radius, bool trigger = false) {
        auto* c = go->AddComponent<SphereCollider>();
        c->radius(radius);
        c->isTrigger(trigger);
        return c;
    }
    Rigidbody* Body(GameObject* go, float mass = 1, bool kinematic = false, bool gravity = true) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass(mass);
        rb->isKinematic(kinematic);
        rb->useGravity(gravity);
        return rb;
    }
    /// A static 20 x 1 x 20 slab whose top is at y = 0.
    GameObject* Ground(int layer = 0) {
        GameObject* g = Object("Ground", {0, -0.5f, 0}, layer);
        Box(g, {20, 1, 20});
        return g;
    }
    ContactLog* Log(GameObject* go) { return go->AddComponent<ContactLog>(); }
};

}  // namespace physics_test
