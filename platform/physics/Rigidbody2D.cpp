/*
 * Holds a body's settings in its own fields and passes changes on to the Box2D body once there is
 * one. Going live hands the component to PhysicsWorld; CreateBody later builds the Box2D body from
 * the fields. Velocity and pushes given before that wait in fields; afterwards body_ alone holds
 * the velocity. Angles are degrees in the public methods and radians in Box2D. Box2D derives mass
 * from shape density, so ApplyMass has to put the set mass back after Box2D recomputes it.
 */
#include "platform/physics/Rigidbody2D.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <cmath>

namespace tv {

namespace {
b2BodyType ToBox2D(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    case RigidbodyType2D::Dynamic:
        break;
    }
    return b2_dynamicBody;
}
} // namespace

// Reads velocity through the accessors, so a copy of a live body takes its current Box2D velocity.
// world_, body_, liveIndex_ and held pushes keep their defaults, because two components must not
// share one b2Body.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Component(other), bodyType_(other.bodyType_), mass_(other.mass_), linearDrag_(other.linearDrag_),
      angularDrag_(other.angularDrag_), gravityScale_(other.gravityScale_), constraints_(other.constraints_),
      simulated_(other.simulated_), velocity_(other.velocity()), angularVelocity_(other.angularVelocity()) {}

// PhysicsWorld and the b2Body's user data hold raw pointers to this component, so it must not go
// while still registered.
Rigidbody2D::~Rigidbody2D() {
    if (world_ && liveIndex_ >= 0) {
        world_->RemoveBody(*this);
    }
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) {
        return;
    }
    bodyType_ = type;
    if (body_) {
        // SetType recomputes the mass data from density, so the set mass is put back at once.
        body_->SetType(ToBox2D(type));
        ApplyMass();
    }
}

void Rigidbody2D::SetMass(float mass) {
    // The negated test also turns away NaN, for which mass > 0 is false; isfinite turns away
    // infinity.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Log::Error("Rigidbody2D: mass must be above zero");
        return;
    }
    mass_ = mass;
    if (body_) {
        ApplyMass();
    }
}

void Rigidbody2D::SetLinearDrag(float drag) {
    if (!(drag >= 0.0f)) {
        Log::Error("Rigidbody2D: linear drag must not be negative");
        return;
    }
    linearDrag_ = drag;
    if (body_) {
        body_->SetLinearDamping(drag);
    }
}

void Rigidbody2D::SetAngularDrag(float drag) {
    if (!(drag >= 0.0f)) {
        Log::Error("Rigidbody2D: angular drag must not be negative");
        return;
    }
    angularDrag_ = drag;
    if (body_) {
        body_->SetAngularDamping(drag);
    }
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
    }
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
    constraints_ = constraints;
    bool fixedRotation = HasAny(constraints, RigidbodyConstraints2D::FreezeRotation);
    if (body_) {
        if (body_->IsFixedRotation() != fixedRotation) {
            body_->SetFixedRotation(fixedRotation); // resets the mass data
            ApplyMass();
        }
        // Speed already built up along a frozen axis is removed: with only X frozen, (3, 4)
        // becomes (0, 4).
        b2Vec2 v = body_->GetLinearVelocity();
        if (HasAny(constraints, RigidbodyConstraints2D::FreezePositionX)) {
            v.x = 0.0f;
        }
        if (HasAny(constraints, RigidbodyConstraints2D::FreezePositionY)) {
            v.y = 0.0f;
        }
        body_->SetLinearVelocity(v);
    } else if (fixedRotation) {
        angularVelocity_ = 0.0f;
    }
}

void Rigidbody2D::SetSimulated(bool simulated) {
    simulated_ = simulated;
    if (body_) {
        body_->SetEnabled(simulated);
    }
}

Vector2 Rigidbody2D::velocity() const {
    if (body_) {
        const b2Vec2& v = body_->GetLinearVelocity();
        return {v.x, v.y};
    }
    return velocity_;
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    if (body_) {
        body_->SetLinearVelocity({velocity.x, velocity.y});
    } else {
        velocity_ = velocity;
    }
}

float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (HasAny(constraints_, RigidbodyConstraints2D::FreezeRotation)) {
        degreesPerSecond = 0.0f; // Box2D would still turn a fixed-rotation body by a set spin
    }
    if (body_) {
        body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
    } else {
        angularVelocity_ = degreesPerSecond;
    }
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    // Held pushes add up per mode: forces (1, 0) and (2, 0) wait as (3, 0) until ApplyPending.
    if (!body_) {
        (mode == ForceMode2D::Force ? pendingForce_ : pendingImpulse_) += force;
        hasPending_ = true;
        return;
    }
    // Box2D sums forces and divides by the mass only during the step, so a dirty mass need not be
    // settled here.
    if (mode == ForceMode2D::Force) {
        body_->ApplyForceToCenter({force.x, force.y}, true);
        return;
    }
    if (massDirty_) {
        ApplyMass(); // an impulse divides by the mass at once
    }
    body_->ApplyLinearImpulseToCenter({force.x, force.y}, true);
}

Vector2 Rigidbody2D::position() const {
    if (body_) {
        const b2Vec2& p = body_->GetPosition();
        return {p.x, p.y};
    }
    return gameObject() ? transform().position().xy() : Vector2{};
}

float Rigidbody2D::rotation() const {
    if (body_) {
        return body_->GetAngle() * kRad2Deg;
    }
    return gameObject() ? transform().eulerZ() : 0.0f;
}

// Needs an attached object and no existing body, since body_ is overwritten.
void Rigidbody2D::CreateBody(b2World& world) {
    const Transform& t = transform();
    Vector3 p = t.position();
    b2BodyDef def;
    def.type = ToBox2D(bodyType_);
    def.position.Set(p.x, p.y);
    def.angle = t.eulerZ() * kDeg2Rad;
    def.linearVelocity.Set(velocity_.x, velocity_.y);
    def.angularVelocity = angularVelocity_ * kDeg2Rad;
    def.linearDamping = linearDrag_;
    def.angularDamping = angularDrag_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = HasAny(constraints_, RigidbodyConstraints2D::FreezeRotation);
    def.enabled = simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    body_ = world.CreateBody(&def);
    velocity_ = {};
    angularVelocity_ = 0.0f;
    // Records where the body was made, so the transform does not later look as if code had moved
    // it.
    syncedVersion_ = t.version();
    syncedPosition_ = {p.x, p.y};
    syncedAngle_ = def.angle;
    // The new body has no fixtures yet, so its mass must wait until shapes are attached.
    massDirty_ = true;
}

void Rigidbody2D::ApplyMass() {
    // Clearing the flag for a body that is not dynamic loses nothing: SetBodyType calls this again
    // after a change of type.
    massDirty_ = false;
    if (!body_ || body_->GetType() != b2_dynamicBody) {
        return;
    }
    // Box2D weighs shapes by density; keep their centre and inertia but scale them to the set mass.
    float shapeMass = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    float inertia = 0.0f; // about the body origin
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() > 0.0f) {
            b2MassData md;
            f->GetMassData(&md);
            shapeMass += md.mass;
            center += md.mass * md.center;
            inertia += md.I;
        }
    }
    // With no weighted shape the centre stays at the body origin and the inertia at 0, which Box2D
    // treats as a body torque cannot turn.
    b2MassData data;
    data.mass = mass_;
    data.center.SetZero();
    data.I = 0.0f;
    if (shapeMass > 0.0f) {
        center *= 1.0f / shapeMass;
        float aboutCenter = (inertia - shapeMass * b2Dot(center, center)) * (mass_ / shapeMass);
        data.center = center;
        data.I = aboutCenter + mass_ * b2Dot(center, center);
    }
    body_->SetMassData(&data);
}

// Call this once the body exists and its mass is settled: unlike AddForce it does not run
// ApplyMass before the impulse. Held pushes are cleared even if the body is kinematic or static
// and cannot take them.
void Rigidbody2D::ApplyPending() {
    hasPending_ = false;
    if (body_ && body_->GetType() == b2_dynamicBody) {
        if (pendingForce_ != Vector2{}) {
            body_->ApplyForceToCenter({pendingForce_.x, pendingForce_.y}, true);
        }
        if (pendingImpulse_ != Vector2{}) {
            body_->ApplyLinearImpulseToCenter({pendingImpulse_.x, pendingImpulse_.y}, true);
        }
    }
    pendingForce_ = {};
    pendingImpulse_ = {};
}

void Rigidbody2D::OnLive() {
    world_ = &gameObject()->scene().GetSystem<PhysicsWorld>();
    world_->AddBody(*this);
}

void Rigidbody2D::OnUnlive() {
    if (world_) {
        world_->RemoveBody(*this);
    }
}

void Rigidbody2D::OnDetach() {
    if (world_ && liveIndex_ >= 0) {
        world_->RemoveBody(*this);
    }
}

} // namespace tv
