// Contact shapes: the part every 2D collider shares, and the world-space box it covers.
#pragma once

#include "platform/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class b2Body;
class b2Fixture;

namespace tv {

class PhysicsWorld;
class Rigidbody2D;

// An axis-aligned box in world space.
struct Bounds2D {
    Vector2 center;
    Vector2 extents; // half the size on each axis

    Vector2 min() const { return center - extents; }
    Vector2 max() const { return center + extents; }
    Vector2 size() const { return extents * 2.0f; }
    bool Contains(Vector2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    bool Intersects(const Bounds2D& o) const {
        return std::fabs(center.x - o.center.x) <= extents.x + o.extents.x &&
               std::fabs(center.y - o.center.y) <= extents.y + o.extents.y;
    }
};

// A contact shape on an object. It rides on the nearest Rigidbody2D in its object or above it, offset
// by its place under that body; without one it stands still as a static body that follows its
// transform. Its size scales with the transform's lossyScale. Contacts are reported to the behaviours
// of the object owning the shape. Changes made between steps take effect at the next step.
class Collider2D : public Component {
public:
    Collider2D() = default;
    // Copies settings only; the copy joins the simulation when its object goes live.
    Collider2D(const Collider2D& other);
    ~Collider2D() override;

    // A trigger reports overlaps and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Centre of the shape in the object's own space, before scaling.
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);

    // The body the shape rides on, or null when it stands as its own static body.
    Rigidbody2D* attachedRigidbody() const;
    // The world-space box around the shape as its transform stands now.
    Bounds2D bounds() const;
    // Whether the shape is in the simulation as of the last step.
    bool isSimulated() const { return fixture_ != nullptr; }

protected:
    struct ShapeDesc {
        bool circle = false;
        Vector2 size; // the radius in x for a circle, the full width and height for a box
    };
    // The unscaled shape the subclass stands for.
    virtual ShapeDesc Describe() const = 0;
    // Asks for the shape to be rebuilt at the next step.
    void MarkDirty() { dirty_ = true; }

private:
    friend class PhysicsWorld;

    // Where a built fixture sits on its body; a change means the fixture is rebuilt.
    struct Placement {
        Rigidbody2D* body = nullptr;
        float centerX = 0.0f;
        float centerY = 0.0f;
        float angle = 0.0f; // radians, relative to the body
        float extentX = 0.0f;
        float extentY = 0.0f;
        bool circle = false;
        bool sensor = false;
        // Equal up to the rounding of poses recomputed from moved transforms.
        bool SameAs(const Placement& o) const;
    };

    void OnLive() override;
    void OnUnlive() override;
    void OnDetach() override;
    // The nearest enabled Rigidbody2D in object or above it.
    static Rigidbody2D* FindCarrier(const GameObject& object);
    // Where the shape sits on carrier's body, or on a static body of its own for no carrier.
    Placement PlaceOn(const Rigidbody2D* carrier) const;

    PhysicsWorld* world_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr; // the static body of a shape with no rigid body above it
    Rigidbody2D* attached_ = nullptr;
    Placement built_;
    uint64_t syncedVersion_ = 0;
    uint32_t id_ = 0; // names this shape in contact pairs while it is live; 0 when not
    int liveIndex_ = -1;
    bool dirty_ = true;
    // What the overlap pass last saw of the shape, so pairs of shapes that stood still are carried over.
    uint32_t fixtureGeneration_ = 0;
    uint32_t sensedGeneration_ = 0;
    float sensedX_ = 0.0f;
    float sensedY_ = 0.0f;
    float sensedAngle_ = 0.0f;
    bool moved_ = true;
    // The object's behaviours that take contact reports, as (component index, callback mask); valid while
    // the object has listenedCount_ components, since components are only ever appended.
    std::vector<std::pair<uint32_t, uint32_t>> listeners_;
    size_t listenedCount_ = static_cast<size_t>(-1);
    bool isTrigger_ = false;
    Vector2 offset_;
};

} // namespace tv
