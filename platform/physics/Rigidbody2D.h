// A body the 2D simulation moves: its kind, mass, drag, gravity, axis locks and velocity.
#pragma once

#include "platform/core/Object.h"

#include <cstdint>

class b2Body;
class b2World;

namespace tv {

class PhysicsWorld;

// Dynamic bodies are moved by forces and contacts, kinematic ones only by their velocity or by code,
// static ones only by code.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// Force is applied over the next step; Impulse changes the velocity at once.
enum class ForceMode2D { Force, Impulse };

// Axes a body may not move or turn on; combine with | and clear with & ~.
enum class RigidbodyConstraints2D : uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePosition = (1u << 0) | (1u << 1),
    FreezeRotation = 1u << 2,
    FreezeAll = (1u << 0) | (1u << 1) | (1u << 2),
};

constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints2D operator&(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints2D operator~(RigidbodyConstraints2D a) {
    return static_cast<RigidbodyConstraints2D>(~static_cast<uint32_t>(a) & 7u);
}
// True when any of the flags in test are set in value.
constexpr bool HasAny(RigidbodyConstraints2D value, RigidbodyConstraints2D test) {
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(test)) != 0;
}

// Puts its object under the simulation. The body follows the transform when code moves it (a
// teleport that keeps the velocity) and writes its simulated place back after every step, keeping z.
// Settings made before the body exists are applied when the next step creates it.
class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    // Copies the settings and the velocity; the copy gets a body of its own when it goes live.
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    // Mass of a dynamic body, spread over its solid shapes; must be above zero.
    float mass() const { return mass_; }
    void SetMass(float mass);
    // Damping of the linear and angular velocity, per second; not below zero.
    float linearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    // Multiplies the world's gravity for this body; 0 floats.
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    RigidbodyConstraints2D constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints2D constraints);
    // A body that is not simulated neither moves nor touches anything.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    // Linear velocity in world units per second.
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    // Angular velocity in degrees per second, counter-clockwise; held at 0 while rotation is frozen.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    // Pushes a dynamic body through its centre of mass; other kinds ignore it.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    // The body's place in the world: its transform's until the body exists.
    Vector2 position() const;
    // Rotation about z in degrees.
    float rotation() const;
    // The simulation's body, or null before the first step after going live.
    b2Body* body() const { return body_; }

    // Where the body is drawn between fixed steps, relative to its position now: its pose before the
    // last step blended towards the pose after it by the scene's step fraction (0 just after a step).
    Vector2 DrawOffset(float stepFraction) const { return (stepFrom_ - stepTo_) * (1.0f - stepFraction); }

private:
    friend class PhysicsWorld;

    void OnLive() override;
    void OnUnlive() override;
    void OnDetach() override;
    // Makes the body at the transform's place with every setting made so far.
    void CreateBody(b2World& world);
    // Sets the body's mass data from mass_ and the shapes' geometry.
    void ApplyMass();
    void ApplyPending();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float mass_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1.0f;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
    bool simulated_ = true;
    bool massDirty_ = false;
    bool hasPending_ = false;
    // Velocity and pushes held until the body exists.
    Vector2 velocity_;
    float angularVelocity_ = 0.0f; // degrees per second
    Vector2 pendingForce_;
    Vector2 pendingImpulse_;
    // The transform version and body place at the last sync, so code moves can be told apart.
    uint64_t syncedVersion_ = 0;
    Vector2 syncedPosition_;
    Vector2 stepFrom_;
    Vector2 stepTo_;
    float syncedAngle_ = 0.0f; // radians
    Vector2 frozenPosition_;
    int liveIndex_ = -1;
};

} // namespace tv
