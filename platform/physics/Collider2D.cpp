/*
 * Works out where a collider's shape sits, in the world and on the body that carries it, and ties
 * the shape's life to the scene's PhysicsWorld. Going live registers it there; leaving, detaching
 * or being destroyed takes it out again. Setters only raise a dirty flag. The world later calls
 * FindCarrier and PlaceOn, and compares the result with the last built Placement through SameAs to
 * decide on a rebuild.
 */
#include "platform/physics/Collider2D.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {
// Box2D cannot weigh a shape without area, so smaller shapes are grown to this half-size.
constexpr float kMinExtent = 0.001f;

Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
} // namespace

// The tolerance is absolute up to 1 and relative above it: a centre at 200 may drift by 0.002, one
// at 0.5 by 0.00001. The carrier, kind and sensor flag have to match exactly.
bool Collider2D::Placement::SameAs(const Placement& o) const {
    constexpr float kTolerance = 1e-5f;
    auto near = [](float a, float b) {
        return std::fabs(a - b) <= kTolerance * std::max(1.0f, std::fabs(a));
    };
    return body == o.body && circle == o.circle && sensor == o.sensor && near(centerX, o.centerX) &&
           near(centerY, o.centerY) && near(angle, o.angle) && near(extentX, o.extentX) &&
           near(extentY, o.extentY);
}

Collider2D::Collider2D(const Collider2D& other)
    : Component(other), isTrigger_(other.isTrigger_), offset_(other.offset_) {}

Collider2D::~Collider2D() {
    // PhysicsWorld resets both fields when it is destroyed first, so a collider that outlives it
    // makes no call into it.
    if (world_ && liveIndex_ >= 0) {
        world_->RemoveCollider(*this);
    }
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (trigger != isTrigger_) {
        isTrigger_ = trigger;
        dirty_ = true;
    }
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    dirty_ = true;
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Once built, the answer is the carrier the fixture was built on, so a reparented shape names
    // its old body until it is rebuilt.
    if (fixture_) {
        return attached_;
    }
    return gameObject() ? FindCarrier(*gameObject()) : nullptr;
}

Bounds2D Collider2D::bounds() const {
    if (!gameObject()) {
        return {};
    }
    const Transform& t = transform();
    ShapeDesc shape = Describe();
    if (shape.circle) {
        Vector3 s = t.lossyScale();
        float r = shape.size.x * std::max(std::fabs(s.x), std::fabs(s.y));
        return {t.TransformPoint(Vector3{offset_}).xy(), {r, r}};
    }
    Vector2 half = shape.size * 0.5f;
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    // Bit 0 of corner picks the x side and bit 1 the y side, so corner 2 is (-half.x, +half.y).
    // Taking all four keeps the box right when the transform is turned.
    for (int corner = 0; corner < 4; ++corner) {
        Vector2 local{offset_.x + ((corner & 1) ? half.x : -half.x),
                      offset_.y + ((corner & 2) ? half.y : -half.y)};
        Vector2 w = t.TransformPoint(Vector3{local}).xy();
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Rigidbody2D* Collider2D::FindCarrier(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        Rigidbody2D* rb = t->gameObject()->GetComponent<Rigidbody2D>();
        if (rb && rb->enabled()) {
            return rb;
        }
    }
    return nullptr;
}

Collider2D::Placement Collider2D::PlaceOn(const Rigidbody2D* carrier) const {
    const Transform& t = transform();
    ShapeDesc shape = Describe();
    Vector3 scale = t.lossyScale();
    Vector2 local{offset_.x * scale.x, offset_.y * scale.y};
    Vector2 relPosition;
    float relAngle = 0.0f;
    if (carrier && carrier->gameObject() != gameObject()) {
        // A child's shape sits on the body at the child's pose relative to the body's object.
        const Transform& bt = carrier->transform();
        float bodyAngle = bt.eulerZ() * kDeg2Rad;
        // Undoing the body's turn gives its local frame: a child one unit above a body turned by
        // 90 degrees lands at (1, 0).
        relPosition = Rotate((t.position() - bt.position()).xy(), -bodyAngle);
        relAngle = t.eulerZ() * kDeg2Rad - bodyAngle;
    }
    Vector2 center = relPosition + Rotate(local, relAngle);
    Placement p;
    p.body = const_cast<Rigidbody2D*>(carrier);
    p.centerX = center.x;
    p.centerY = center.y;
    p.circle = shape.circle;
    p.sensor = isTrigger_;
    if (shape.circle) {
        // The angle stays 0 for a circle, so a turn about its own centre needs no rebuild. Radius
        // 0.5 under scale (2, -3) gives 0.5 * 3 = 1.5.
        p.extentX = p.extentY =
            std::max(shape.size.x * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinExtent);
    } else {
        p.angle = relAngle;
        p.extentX = std::max(std::fabs(shape.size.x * scale.x) * 0.5f, kMinExtent);
        p.extentY = std::max(std::fabs(shape.size.y * scale.y) * 0.5f, kMinExtent);
    }
    return p;
}

void Collider2D::OnLive() {
    world_ = &gameObject()->scene().GetSystem<PhysicsWorld>();
    world_->AddCollider(*this);
}

void Collider2D::OnUnlive() {
    if (world_) {
        world_->RemoveCollider(*this);
    }
}

void Collider2D::OnDetach() {
    if (world_ && liveIndex_ >= 0) {
        world_->RemoveCollider(*this);
    }
}

} // namespace tv
