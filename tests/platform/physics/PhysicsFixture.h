// A fresh scene with helpers to place shapes and bodies, and a behaviour that logs every contact report.
#pragma once

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tv {

// Logs "<own object>:<report>:<other object>" and can run a hook on each report.
struct ContactLog : Behaviour {
    // Not owned. Listen points it at the fixture's log; while it is null, reports are not recorded
    // but the hook still runs.
    std::vector<std::string>* log = nullptr;
    // Runs inside the physics callback, so it may disable, retag or destroy objects while other
    // reports are pending.
    std::function<void(const std::string& report, Collider2D* other)> hook;
    // A copy of the latest collision report, whether enter, stay or exit. Trigger reports leave it
    // unchanged.
    Collision2D lastCollision;
    int collisionReports = 0;

    // The line is logged before the hook runs, so reports caused by the hook come after it in the
    // log. The other object must still be alive, because its name is read here.
    void Note(const std::string& report, Collider2D* other) {
        if (log) {
            log->push_back(gameObject()->name() + ":" + report + ":" + other->gameObject()->name());
        }
        if (hook) {
            hook(report, other);
        }
    }
    // Stores the collision before calling Note, so a hook can already read lastCollision for the
    // current report.
    void OnCollision(const std::string& report, const Collision2D& c) {
        lastCollision = c;
        ++collisionReports;
        Note(report, c.otherCollider);
    }
    void OnCollisionEnter2D(const Collision2D& c) override { OnCollision("CollisionEnter", c); }
    void OnCollisionStay2D(const Collision2D& c) override { OnCollision("CollisionStay", c); }
    void OnCollisionExit2D(const Collision2D& c) override { OnCollision("CollisionExit", c); }
    void OnTriggerEnter2D(Collider2D* other) override { Note("TriggerEnter", other); }
    void OnTriggerStay2D(Collider2D* other) override { Note("TriggerStay", other); }
    void OnTriggerExit2D(Collider2D* other) override { Note("TriggerExit", other); }
};

// GoogleTest builds a new fixture object for each test, so no shapes, bodies or reports carry
// over.
class PhysicsTest : public ::testing::Test {
protected:
    using Reports = std::vector<std::string>;

    // The position is in world space even with a parent, because it is set after the object has
    // been parented.
    GameObject* Object(const std::string& name, Vector2 position, Transform* parent = nullptr) {
        GameObject* o = scene.CreateGameObject(name, parent);
        o->transform().SetPosition(Vector3{position});
        return o;
    }
    GameObject* Box(const std::string& name, Vector2 position, Vector2 size, bool trigger = false) {
        GameObject* o = Object(name, position);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    GameObject* Ball(const std::string& name, Vector2 position, float radius, bool trigger = false) {
        GameObject* o = Object(name, position);
        auto* circle = o->AddComponent<CircleCollider2D>();
        circle->SetRadius(radius);
        circle->SetIsTrigger(trigger);
        return o;
    }
    // Gravity is off by default, so a dynamic body stays where the test put it unless a scale or a
    // velocity is given.
    Rigidbody2D* Body(GameObject* o, RigidbodyType2D type, float gravityScale = 0.0f) {
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetBodyType(type);
        rb->SetGravityScale(gravityScale);
        return rb;
    }
    // Several listeners share one log, which is why a pair with both sides watched gives two lines
    // per step.
    ContactLog* Listen(GameObject* o) {
        auto* l = o->AddComponent<ContactLog>();
        l->log = &log;
        return l;
    }
    // One tick of 0.02 s gives one physics step, and the tests count on this when they expect one
    // stay per step and side.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            scene.Tick(0.02f);
        }
    }
    // The reports logged since the last call, in order.
    Reports Take() {
        // Swapping empties the log but keeps the same vector object, so the pointers held by the
        // listeners remain valid.
        Reports out;
        out.swap(log);
        return out;
    }
    PhysicsWorld& world() { return scene.GetSystem<PhysicsWorld>(); }

    Reports log; // outlives the scene, whose teardown runs callbacks such as OnDisable
    Scene scene;
};

} // namespace tv
