// The scene's 2D simulation on Box2D: bodies and shapes in, moved transforms and contact reports out.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider2D.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>
#include <cstdint>
#include <vector>

namespace tv {

class Rigidbody2D;

// One fixed step: apply shape and body changes made since the last step, move bodies whose transform
// code moved, run Box2D, write simulated places back, then report contacts. Reports are enter on the
// first touching step, stay on every later one, exit when the touch ends; a shape that is disabled,
// deactivated or destroyed reports its exits at once, while both shapes still exist. Box2D makes no
// contacts between two bodies that are not dynamic, so overlaps of such pairs with a trigger among
// them are found by a pass of its own; shapes of one object never pair, like shapes of one body. While the
// scene is torn down nothing is reported.
class PhysicsWorld : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector2 gravity() const;
    void SetGravity(Vector2 gravity);

    void OnFixedStep(float dt) override;

    // Live shapes and bodies in the simulation, and contact pairs currently touching.
    size_t colliderCount() const { return colliders_.size(); }
    size_t rigidbodyCount() const { return bodies_.size(); }
    size_t touchingPairCount() const;
    // The underlying world, for measurements and debug drawing; leave its bodies to the components.
    b2World& box2d() { return world_; }

private:
    friend class Collider2D;
    friend class Rigidbody2D;

    // A pair of shapes that touch, or touched at the last report; ids ordered a < b.
    struct Pair {
        uint64_t key = 0; // id of a in the high half, id of b in the low half
        bool trigger = false;
        bool touching = false;
        bool entered = false;
        bool reportedA = false; // each side's behaviours were told of the enter
        bool reportedB = false;
        bool dead = false;
        bool ownPass = false; // found by the overlap pass rather than by Box2D
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        GameObject* objectA = nullptr;
        GameObject* objectB = nullptr;
        ObjectId idA;
        ObjectId idB;
        Vector2 relativeVelocity; // of a minus b
        Vector2 normal;           // from a toward b
        int pointCount = 0;
        Vector2 points[2];
    };
    // A touch Box2D saw begin during the step, with the velocities from before it was solved.
    struct BeginNote {
        const b2Contact* contact;
        Vector2 relativeVelocity; // of fixture A's body minus fixture B's
    };
    class Listener : public b2ContactListener {
    public:
        explicit Listener(PhysicsWorld& owner) : owner_(owner) {}
        void BeginContact(b2Contact* contact) override;

    private:
        PhysicsWorld& owner_;
    };
    class SensorQuery : public b2QueryCallback {
    public:
        explicit SensorQuery(PhysicsWorld& owner) : owner_(owner) {}
        bool ReportFixture(b2Fixture* fixture) override;
        Collider2D* self = nullptr;
        b2Fixture* selfFixture = nullptr;

    private:
        PhysicsWorld& owner_;
    };
    enum class Report { Enter, Stay, Exit };

    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);

    void TeleportBody(Rigidbody2D& rb);
    void RefreshCollider(Collider2D& c);
    void BuildFixture(Collider2D& c, Rigidbody2D* rb, const Collider2D::Placement& placement);
    void DestroyFixture(Collider2D& c);
    void WriteBack(Rigidbody2D& rb);

    void GatherPairs();
    void AddGathered(Collider2D* a, Collider2D* b, bool trigger, const b2Contact* contact,
                     const b2WorldManifold* manifold, int points);
    void MergePairs();
    void Dispatch();
    void DeliverExit(const Pair& pair);
    void RefreshListeners(Collider2D& c);
    void Deliver(Report report, const Pair& pair, bool sideA, const bool* dead);

    Scene& scene_;
    b2World world_;
    Listener listener_;
    SensorQuery sensorQuery_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Pair> pairs_; // sorted by (key, trigger)
    std::vector<Pair> gathered_;
    std::vector<BeginNote> begins_;
    std::vector<Pair> merged_;
    std::vector<Pair> exits_; // owed to the sides of pairs whose shape left the simulation
    std::vector<Collider2D*> colliderScratch_;
    uint32_t nextColliderId_ = 1;
    bool stepping_ = false;
};

} // namespace tv
