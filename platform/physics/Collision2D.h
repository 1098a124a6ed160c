// What a behaviour is told about a contact between two solid shapes.
#pragma once

#include "platform/core/Math.h"

#include <array>

namespace tv {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

// One point where two solid shapes touch.
struct ContactPoint2D {
    Vector2 point;
    // Unit normal pointing from the other shape toward this one: the way this shape is pushed.
    Vector2 normal;
};

// A contact as seen from one of its two objects; the other object is the one named here.
struct Collision2D {
    // This object's shape, and the shape it touches.
    Collider2D* collider = nullptr;
    Collider2D* otherCollider = nullptr;
    // The bodies carrying the two shapes; null for a shape without a rigid body above it.
    Rigidbody2D* rigidbody = nullptr;
    Rigidbody2D* otherRigidbody = nullptr;
    // The object owning the other shape, and its transform.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    // Velocity of this body minus that of the other, taken as the touch began for an enter report.
    Vector2 relativeVelocity;
    // Touching points of this step; none on an exit report.
    int contactCount = 0;
    std::array<ContactPoint2D, 2> contacts{};

    // The index-th touching point, or a zero point when there is no such point.
    ContactPoint2D GetContact(int index) const {
        return index >= 0 && index < contactCount ? contacts[static_cast<size_t>(index)] : ContactPoint2D{};
    }
};

} // namespace tv
