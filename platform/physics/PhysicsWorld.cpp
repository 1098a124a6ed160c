/*
 * Keeps a Box2D world in line with the scene and turns its contacts into enter, stay and exit
 * calls on behaviours. Each fixed step pushes moved transforms and changed shapes into Box2D,
 * solves, writes the new poses back, then gathers the touching pairs, merges them with the
 * previous step's and dispatches the reports. The pair list is sorted and outlives the step, which
 * is how a touch is known to be new, lasting or over. Taking a collider out reports its exits at
 * once, even from inside a callback, so pairs are marked dead there and erased later.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Behaviour.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <cmath>

namespace tv {

namespace {
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;
constexpr float kFriction = 0.4f;
constexpr float kTwoPi = 2.0f * kPi;

// Reads back the pointer BuildFixture stored, so it holds for fixtures made there.
Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

Vector2 VelocityOf(const b2Body* body) {
    const b2Vec2& v = body->GetLinearVelocity();
    return {v.x, v.y};
}

// The transform's angle about z in radians, the turn nearest to near, so a body is never spun back.
float AngleNear(const Transform& t, float near) {
    float a = t.eulerZ() * kDeg2Rad;
    // Adds whole turns: with near at 6.2 and the transform at 10 degrees (0.1745), (6.2 - 0.1745)
    // / 6.2832 rounds to 1, giving 6.4577 instead of a jump back to 0.1745.
    return a + kTwoPi * std::round((near - a) / kTwoPi);
}

// The pointer is only compared, not followed, so it may belong to an object that has already been
// freed.
bool Alive(const GameObject* object, ObjectId id) {
    return ObjectRegistry::Resolve(id) == object;
}

// The trigger flag is part of a pair's identity. When a shape is switched between solid and
// trigger while touching, the old pair ends with an exit of its kind and a new one begins with an
// enter of the other.
bool PairLess(const auto& x, const auto& y) {
    return x.key < y.key || (x.key == y.key && x.trigger < y.trigger);
}
} // namespace

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), world_(b2Vec2(0.0f, -9.81f)), listener_(*this), sensorQuery_(*this) {
    world_.SetContactListener(&listener_);
    // A sleeping body would miss teleports and shapes created on top of it; reports must not lag.
    world_.SetAllowSleeping(false);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene frees its objects first; whatever is still registered just forgets its Box2D side.
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->liveIndex_ = -1;
        rb->world_ = nullptr;
    }
    // With world_ null and liveIndex_ at -1, a collider destroyed after this world skips its own
    // removal. The Box2D bodies and fixtures go with world_ itself, so their pointers are dropped
    // here without being destroyed one by one.
    for (Collider2D* c : colliders_) {
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
        c->liveIndex_ = -1;
        c->world_ = nullptr;
    }
}

Vector2 PhysicsWorld::gravity() const {
    b2Vec2 g = world_.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    world_.SetGravity({gravity.x, gravity.y});
}

size_t PhysicsWorld::touchingPairCount() const {
    return static_cast<size_t>(
        std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return !p.dead && p.touching; }));
}

// ---- membership ----

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.liveIndex_ >= 0) {
        return;
    }
    c.world_ = this;
    // A shape gets a fresh id each time it goes live, so its new pairs do not match keys left from
    // its earlier stay. Zero means not live and is skipped when the counter wraps.
    c.id_ = nextColliderId_++;
    if (nextColliderId_ == 0) {
        nextColliderId_ = 1;
    }
    c.liveIndex_ = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    // The fixture is not made here; the flag has the next step build it through RefreshCollider.
    c.dirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    if (c.liveIndex_ < 0) {
        return;
    }
    size_t index = static_cast<size_t>(c.liveIndex_);
    // The last entry fills the gap, so removal takes constant time but does not keep the order.
    // When c is itself the last entry, the next line writes its own index back, which is why
    // liveIndex_ is set to -1 only afterwards.
    colliders_[index] = colliders_.back();
    colliders_[index]->liveIndex_ = static_cast<int>(index);
    colliders_.pop_back();
    c.liveIndex_ = -1;
    // This has to come before the static body goes: destroying a Box2D body frees its fixtures,
    // and fixture_ would then point at freed memory.
    DestroyFixture(c);
    if (c.ownBody_) {
        world_.DestroyBody(c.ownBody_);
        c.ownBody_ = nullptr;
    }
    c.id_ = 0;
    c.dirty_ = true;

    if (scene_.isTearingDown()) {
        // Nothing is played any more; only the bookkeeping goes.
        for (Pair& p : pairs_) {
            if (p.a == &c || p.b == &c) {
                p.dead = true;
            }
        }
        return;
    }
    // Report the exits last: a callback may bring the shape straight back.
    size_t first = exits_.size();
    for (Pair& p : pairs_) {
        if (!p.dead && (p.a == &c || p.b == &c)) {
            p.dead = true;
            // Only a side that was sent an enter is owed an exit; a pair that neither side heard
            // of ends silently.
            if (p.reportedA || p.reportedB) {
                exits_.push_back(p);
            }
        }
    }
    // exits_ is shared by nested calls like a stack. If this call holds entries 0 and 1 and a
    // callback removes another shape, the inner call works from entry 2 and trims the list back to
    // two before this loop goes on.
    for (size_t i = first; i < exits_.size(); ++i) {
        Pair p = exits_[i]; // a nested removal may grow the list
        DeliverExit(p);
    }
    exits_.resize(first);
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb.liveIndex_ >= 0) {
        return;
    }
    rb.world_ = this;
    rb.liveIndex_ = static_cast<int>(bodies_.size());
    // The Box2D body is created at the next step, not here.
    bodies_.push_back(&rb);
    // Shapes below may move from a static body or an outer rigid body onto this one.
    colliderScratch_.clear();
    rb.gameObject()->GetComponentsInChildren<Collider2D>(colliderScratch_);
    for (Collider2D* c : colliderScratch_) {
        c->dirty_ = true;
    }
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    if (rb.liveIndex_ < 0) {
        return;
    }
    size_t index = static_cast<size_t>(rb.liveIndex_);
    bodies_[index] = bodies_.back();
    bodies_[index]->liveIndex_ = static_cast<int>(index);
    bodies_.pop_back();
    rb.liveIndex_ = -1;
    if (rb.body_) {
        // Shapes still live on it are rebuilt at the next step, on whatever carries them then.
        for (b2Fixture* f = rb.body_->GetFixtureList(); f; f = f->GetNext()) {
            // DestroyBody below frees these fixtures, so each shape has to let go of its pointer
            // first.
            Collider2D* c = ColliderOf(f);
            c->fixture_ = nullptr;
            c->attached_ = nullptr;
            c->dirty_ = true;
        }
        world_.DestroyBody(rb.body_);
        rb.body_ = nullptr;
    }
    // A pooled object comes back at rest.
    rb.velocity_ = {};
    rb.angularVelocity_ = 0.0f;
    rb.pendingForce_ = {};
    rb.pendingImpulse_ = {};
    rb.hasPending_ = false;
    rb.massDirty_ = false;
}

// ---- keeping Box2D in line with the scene ----

void PhysicsWorld::TeleportBody(Rigidbody2D& rb) {
    const Transform& t = rb.transform();
    Vector3 p = t.position();
    float angle = AngleNear(t, rb.body_->GetAngle());
    rb.body_->SetTransform({p.x, p.y}, angle);
    // Noting the pose and version just pushed keeps the next step from teleporting again, and lets
    // WriteBack tell whether the solver moved the body.
    rb.syncedVersion_ = t.version();
    rb.syncedPosition_ = {p.x, p.y};
    rb.syncedAngle_ = angle;
}

void PhysicsWorld::RefreshCollider(Collider2D& c) {
    Rigidbody2D* carrier = Collider2D::FindCarrier(*c.gameObject());
    // BuildFixture attaches to carrier->body_, so the body has to exist by then.
    if (carrier && !carrier->body_) {
        carrier->CreateBody(world_);
    }
    Collider2D::Placement placement = c.PlaceOn(carrier);
    // A rebuild throws away the Box2D contacts of the fixture, so it is done only when the
    // placement on the body really changed. A shape on its own static body is placed relative to
    // that body, so plain movement just moves the body. A shape whose carrier moved needs neither,
    // as the carrier's own teleport has already taken it along.
    if (!c.fixture_ || !placement.SameAs(c.built_)) {
        BuildFixture(c, carrier, placement);
    } else if (c.ownBody_) {
        const Transform& t = c.transform();
        Vector3 p = t.position();
        c.ownBody_->SetTransform({p.x, p.y}, AngleNear(t, c.ownBody_->GetAngle()));
    }
    c.syncedVersion_ = c.transform().version();
    c.dirty_ = false;
}

void PhysicsWorld::BuildFixture(Collider2D& c, Rigidbody2D* carrier, const Collider2D::Placement& placement) {
    // Runs while attached_ still names the old carrier, so that the body losing the shape has its
    // mass worked out again as well.
    DestroyFixture(c);
    b2Body* target = nullptr;
    if (carrier) {
        // The shape has gained a carrier, and its static body is empty now that the fixture is
        // gone.
        if (c.ownBody_) {
            world_.DestroyBody(c.ownBody_);
            c.ownBody_ = nullptr;
        }
        target = carrier->body_;
    } else {
        const Transform& t = c.transform();
        Vector3 p = t.position();
        if (!c.ownBody_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(p.x, p.y);
            def.angle = t.eulerZ() * kDeg2Rad;
            c.ownBody_ = world_.CreateBody(&def);
        } else {
            c.ownBody_->SetTransform({p.x, p.y}, AngleNear(t, c.ownBody_->GetAngle()));
        }
        target = c.ownBody_;
    }
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef def;
    if (placement.circle) {
        circle.m_p.Set(placement.centerX, placement.centerY);
        circle.m_radius = placement.extentX;
        def.shape = &circle;
    } else {
        // SetAsBox takes half sizes, which is what PlaceOn stores as extents.
        box.SetAsBox(placement.extentX, placement.extentY, {placement.centerX, placement.centerY},
                     placement.angle);
        def.shape = &box;
    }
    // Triggers weigh nothing, so a look-ahead box does not shift its body's centre of mass.
    def.density = placement.sensor ? 0.0f : 1.0f;
    def.friction = kFriction;
    def.restitution = 0.0f;
    def.isSensor = placement.sensor;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixture_ = target->CreateFixture(&def);
    // Tells the overlap pass that the shape changed even if its body stands exactly where it did.
    ++c.fixtureGeneration_;
    c.built_ = placement;
    c.attached_ = carrier;
    if (carrier) {
        // The step applies the mass after all shapes are refreshed, so several rebuilt shapes on
        // one body cost one update.
        carrier->massDirty_ = true;
    }
}

void PhysicsWorld::DestroyFixture(Collider2D& c) {
    if (c.fixture_) {
        c.fixture_->GetBody()->DestroyFixture(c.fixture_);
        c.fixture_ = nullptr;
        if (c.attached_) {
            c.attached_->massDirty_ = true;
        }
    }
    c.attached_ = nullptr;
}

void PhysicsWorld::WriteBack(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    const b2Vec2& p = body->GetPosition();
    float angle = body->GetAngle();
    Vector2 position{p.x, p.y};
    // An exact comparison is right here: the synced values are copies of what Box2D held. A body
    // at rest leaves its transform alone, so the transform's version does not change and nothing
    // is refreshed next step.
    if (position == rb.syncedPosition_ && angle == rb.syncedAngle_) {
        return;
    }
    Transform& t = rb.transform();
    if (position != rb.syncedPosition_) {
        // Box2D knows only x and y, so the depth is taken from the transform.
        t.SetPosition({p.x, p.y, t.position().z});
    }
    if (angle != rb.syncedAngle_) {
        t.SetRotation(Quaternion::EulerZ(angle * kRad2Deg));
    }
    rb.syncedPosition_ = position;
    rb.syncedAngle_ = angle;
    // Read after both writes above; an older version would make the next step take this move for a
    // teleport.
    rb.syncedVersion_ = t.version();
    // The move touched the shapes' transforms too, and their place on the body is unchanged.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        Collider2D* c = ColliderOf(f);
        c->syncedVersion_ = c->transform().version();
    }
}

void PhysicsWorld::OnFixedStep(float dt) {
    // The order of these passes matters. Bodies come first because shapes are built on them and
    // child shapes are placed relative to them. Shapes follow, as rebuilding one sets massDirty_
    // on its carrier. Mass, pending forces and axis locks come last, just before the solver runs.
    for (Rigidbody2D* rb : bodies_) {
        if (!rb->body_) {
            rb->CreateBody(world_);
        } else if (rb->transform().version() != rb->syncedVersion_) {
            TeleportBody(*rb);
        }
    }
    for (Collider2D* c : colliders_) {
        if (c->dirty_ || c->transform().version() != c->syncedVersion_) {
            RefreshCollider(*c);
        }
    }
    constexpr auto kFreezeX = RigidbodyConstraints2D::FreezePositionX;
    constexpr auto kFreezeY = RigidbodyConstraints2D::FreezePositionY;
    for (Rigidbody2D* rb : bodies_) {
        if (rb->massDirty_) {
            rb->ApplyMass();
        }
        if (rb->hasPending_) {
            rb->ApplyPending();
        }
        if (HasAny(rb->constraints_, RigidbodyConstraints2D::FreezePosition)) {
            // Box2D has no axis locks: hold the axis still through the step and put it back after.
            b2Vec2 v = rb->body_->GetLinearVelocity();
            // Taken after teleports, so a body with a frozen axis can still be moved through its
            // transform and is then held at the new place.
            rb->frozenPosition_ = {rb->body_->GetPosition().x, rb->body_->GetPosition().y};
            if (HasAny(rb->constraints_, kFreezeX)) {
                v.x = 0.0f;
            }
            if (HasAny(rb->constraints_, kFreezeY)) {
                v.y = 0.0f;
            }
            rb->body_->SetLinearVelocity(v);
        }
    }

    for (Rigidbody2D* rb : bodies_) {
        const b2Vec2& p = rb->body_->GetPosition();
        // Both ends are set here because static and disabled bodies skip the loop after the step;
        // for those the two stay equal.
        rb->stepFrom_ = rb->stepTo_ = {p.x, p.y};
    }
    // The contact pointers noted in the last step may have been freed since, so they must not be
    // matched again.
    begins_.clear();
    stepping_ = true;
    world_.Step(dt, kVelocityIterations, kPositionIterations);
    stepping_ = false;

    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (body->GetType() == b2_staticBody || !body->IsEnabled()) {
            continue;
        }
        if (HasAny(rb->constraints_, RigidbodyConstraints2D::FreezePosition)) {
            b2Vec2 p = body->GetPosition();
            b2Vec2 v = body->GetLinearVelocity();
            if (HasAny(rb->constraints_, kFreezeX)) {
                p.x = rb->frozenPosition_.x;
                v.x = 0.0f;
            }
            if (HasAny(rb->constraints_, kFreezeY)) {
                p.y = rb->frozenPosition_.y;
                v.y = 0.0f;
            }
            // Contacts can still push a body along a frozen axis during the step; the pose is set
            // again only if that happened.
            if (p != body->GetPosition()) {
                body->SetTransform(p, body->GetAngle());
            }
            body->SetLinearVelocity(v);
        }
        // Comes after the axes are restored, so the transform never shows the drift.
        WriteBack(*rb);
        rb->stepTo_ = {body->GetPosition().x, body->GetPosition().y};
    }

    // Pairs are gathered once every body is at its final place, and callbacks run last, when no
    // loop over bodies_ or colliders_ is open that they could upset.
    GatherPairs();
    MergePairs();
    Dispatch();
}

// ---- contacts ----

void PhysicsWorld::Listener::BeginContact(b2Contact* contact) {
    if (owner_.stepping_) {
        // A minus B, the same order in which GatherPairs hands the fixtures to AddGathered, so the
        // sign agrees.
        Vector2 rv =
            VelocityOf(contact->GetFixtureA()->GetBody()) - VelocityOf(contact->GetFixtureB()->GetBody());
        owner_.begins_.push_back({contact, rv});
    }
}

// Called by Box2D for each fixture whose broad-phase box meets the queried one. Returning true
// means go on with the query, so each early return skips one candidate and does not end the
// search.
bool PhysicsWorld::SensorQuery::ReportFixture(b2Fixture* fixture) {
    b2Body* selfBody = selfFixture->GetBody();
    b2Body* otherBody = fixture->GetBody();
    if (fixture == selfFixture || otherBody == selfBody || otherBody->GetType() == b2_dynamicBody ||
        !otherBody->IsEnabled()) {
        return true; // Box2D itself reports every pair with a dynamic body
    }
    if (!fixture->IsSensor() && !selfFixture->IsSensor()) {
        return true; // two solid shapes on such bodies report nothing
    }
    Collider2D* other = ColliderOf(fixture);
    if (other->gameObject() == self->gameObject()) {
        return true; // an object's own shapes never touch one another, as shapes on one body do not
    }
    // With ids 3 and 7 both moved, the query of 7 skips 3 and the query of 3 takes 7, so the pair
    // is added once. If only 7 moved, its own query takes the pair, since 3 makes none.
    if (other->moved_ && other->id_ < self->id_) {
        return true; // both moved: the pair is taken from the side with the lower id
    }
    // The broad-phase boxes are larger than the shapes, so the shapes themselves decide.
    if (b2TestOverlap(selfFixture->GetShape(), 0, fixture->GetShape(), 0, selfBody->GetTransform(),
                      otherBody->GetTransform())) {
        owner_.AddGathered(self, other, true, nullptr, nullptr, 0);
    }
    return true;
}

// Puts a touch into one standard form whichever way round it was found: the lower id is a and
// forms the upper half of the key. Ids 5 and 2 become a = 2, b = 5 and key 2 * 2^32 + 5 =
// 8589934597, so the same two shapes give the same key every step. A null contact marks a pair
// found by the overlap pass.
void PhysicsWorld::AddGathered(Collider2D* a, Collider2D* b, bool trigger, const b2Contact* contact,
                               const b2WorldManifold* manifold, int points) {
    Pair p;
    p.trigger = trigger;
    p.touching = true;
    p.ownPass = contact == nullptr;
    // A touch first seen after the step has not been solved yet, so the velocities still show the approach;
    // one Box2D caught mid-step (a time-of-impact stop) was noted before the solver took the speed away.
    p.relativeVelocity = VelocityOf(a->fixture_->GetBody()) - VelocityOf(b->fixture_->GetBody());
    // Searched from the back, so a contact that began more than once in the step yields its latest
    // start. Without a contact the loop does not run.
    for (size_t i = begins_.size(); contact && i-- > 0;) {
        if (begins_[i].contact == contact) {
            p.relativeVelocity = begins_[i].relativeVelocity;
            break;
        }
    }
    if (manifold) {
        p.pointCount = std::min(points, 2);
        p.normal = {manifold->normal.x, manifold->normal.y};
        for (int i = 0; i < p.pointCount; ++i) {
            p.points[i] = {manifold->points[i].x, manifold->points[i].y};
        }
    }
    if (a->id_ > b->id_) {
        // Velocity and normal are both measured from a to b, so swapping the shapes flips their
        // signs.
        std::swap(a, b);
        p.relativeVelocity = -p.relativeVelocity;
        p.normal = -p.normal;
    }
    p.key = (static_cast<uint64_t>(a->id_) << 32) | b->id_;
    p.a = a;
    p.b = b;
    p.objectA = a->gameObject();
    p.objectB = b->gameObject();
    // Kept beside the pointers so that Alive can later tell whether the objects still exist.
    p.idA = p.objectA->id();
    p.idB = p.objectB->id();
    gathered_.push_back(p);
}

void PhysicsWorld::GatherPairs() {
    gathered_.clear();
    // Box2D updates a contact's touching state before it moves the bodies, so a touch would be reported a
    // step late; each contact is judged again here at the bodies' places after the step.
    for (b2Contact* contact = world_.GetContactList(); contact; contact = contact->GetNext()) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        const b2Transform& xfA = fa->GetBody()->GetTransform();
        const b2Transform& xfB = fb->GetBody()->GetTransform();
        if (fa->IsSensor() || fb->IsSensor()) {
            if (b2TestOverlap(fa->GetShape(), contact->GetChildIndexA(), fb->GetShape(),
                              contact->GetChildIndexB(), xfA, xfB)) {
                AddGathered(ColliderOf(fa), ColliderOf(fb), true, contact, nullptr, 0);
            }
            continue;
        }
        b2Manifold manifold;
        // Fills a local manifold and leaves the contact's own one, which the solver reuses in the
        // next step, untouched.
        contact->Evaluate(&manifold, xfA, xfB);
        if (manifold.pointCount > 0) {
            b2WorldManifold wm;
            wm.Initialize(&manifold, xfA, fa->GetShape()->m_radius, xfB, fb->GetShape()->m_radius);
            AddGathered(ColliderOf(fa), ColliderOf(fb), false, contact, &wm, manifold.pointCount);
        }
    }
    // Triggers on bodies that are not dynamic: Box2D makes no contacts for them against other such bodies.
    // Only shapes that moved or changed since the last pass look again; pairs of two that stood still
    // keep what was found.
    auto overlapSide = [](const b2Fixture* f) {
        // The overlap pass covers a shape that has a fixture on an enabled static or kinematic
        // body.
        return f && f->GetBody()->GetType() != b2_dynamicBody && f->GetBody()->IsEnabled();
    };
    for (Collider2D* c : colliders_) {
        b2Fixture* f = c->fixture_;
        if (!overlapSide(f)) {
            c->moved_ = true;
            continue;
        }
        const b2Body* body = f->GetBody();
        b2Vec2 p = body->GetPosition();
        float angle = body->GetAngle();
        // A rebuilt fixture counts as moved even at the same pose, since its size or sensor flag
        // may differ.
        c->moved_ = c->sensedGeneration_ != c->fixtureGeneration_ || p.x != c->sensedX_ ||
                    p.y != c->sensedY_ || angle != c->sensedAngle_;
        c->sensedGeneration_ = c->fixtureGeneration_;
        c->sensedX_ = p.x;
        c->sensedY_ = p.y;
        c->sensedAngle_ = angle;
    }
    for (const Pair& p : pairs_) {
        // The dead test has to come first: the shapes of a dead pair may be gone. Pairs found
        // through Box2D contacts are left out, as the loop above has already judged them afresh.
        if (!p.dead && p.ownPass && !p.a->moved_ && !p.b->moved_ && overlapSide(p.a->fixture_) &&
            overlapSide(p.b->fixture_)) {
            gathered_.push_back(p);
        }
    }
    for (Collider2D* c : colliders_) {
        // Solid shapes query as well as triggers: a solid shape that moved into a resting trigger
        // is found only from its own side.
        if (!c->moved_ || !overlapSide(c->fixture_)) {
            continue;
        }
        sensorQuery_.self = c;
        sensorQuery_.selfFixture = c->fixture_;
        world_.QueryAABB(&sensorQuery_, c->fixture_->GetAABB(0));
    }
    // MergePairs walks this list and the old one side by side, so both must be in PairLess order.
    std::sort(gathered_.begin(), gathered_.end(),
              [](const Pair& x, const Pair& y) { return PairLess(x, y); });
}

// Compares last step's pairs with this step's in one pass over two sorted lists. With old pairs
// 1-2 and 1-3 and gathered pairs 1-3 and 2-4, 1-2 is kept as no longer touching, 1-3 carries on
// and 2-4 is new. The output is sorted too, and erasing dead pairs keeps that order, so it can
// serve as the old list next time.
void PhysicsWorld::MergePairs() {
    merged_.clear();
    size_t i = 0;
    size_t j = 0;
    while (i < pairs_.size() || j < gathered_.size()) {
        // A dead pair has already had its exits. Dropping it here makes the same key, if gathered
        // again, start over with an enter.
        if (i < pairs_.size() && pairs_[i].dead) {
            ++i;
            continue;
        }
        if (j == gathered_.size() || (i < pairs_.size() && PairLess(pairs_[i], gathered_[j]))) {
            merged_.push_back(pairs_[i++]);
            merged_.back().touching = false; // owes an exit
        } else if (i == pairs_.size() || PairLess(gathered_[j], pairs_[i])) {
            merged_.push_back(gathered_[j++]);
        } else {
            // The fresh pair brings this step's points, normal and velocity; only the record of
            // what was reported comes from the old one.
            const Pair& old = pairs_[i++];
            merged_.push_back(gathered_[j++]);
            Pair& p = merged_.back();
            p.entered = old.entered;
            p.reportedA = old.reportedA;
            p.reportedB = old.reportedB;
        }
    }
    pairs_.swap(merged_);
}

// Sends each pair's report to side a and then side b. A pair not yet entered gives an enter, a
// known one a stay, and one that no longer touches an exit.
void PhysicsWorld::Dispatch() {
    // Callbacks may disable, deactivate or destroy shapes: those only mark pairs dead, so the list
    // keeps its storage until the loop is over.
    for (size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        if (p.dead) {
            continue;
        }
        if (!p.touching) {
            // Set before the callbacks, so that one which removes either shape does not send the
            // exit a second time.
            p.dead = true;
            Pair copy = p;
            DeliverExit(copy);
            continue;
        }
        Report report = p.entered ? Report::Stay : Report::Enter;
        p.entered = true;
        // Each side is marked just before its own enter. If the callback of a removes a shape,
        // RemoveCollider sees reportedA set and reportedB not, so a gets its exit and b, which
        // heard nothing, gets none.
        if (report == Report::Enter) {
            p.reportedA = true;
        }
        Deliver(report, p, true, &p.dead);
        if (p.dead) {
            continue;
        }
        if (report == Report::Enter) {
            p.reportedB = true;
        }
        Deliver(report, p, false, &p.dead);
    }
    std::erase_if(pairs_, [](const Pair& p) { return p.dead; });
}

// Passes no dead flag, because the pair is already marked dead and Deliver would stop at once.
void PhysicsWorld::DeliverExit(const Pair& pair) {
    if (pair.reportedA) {
        Deliver(Report::Exit, pair, true, nullptr);
    }
    if (pair.reportedB) {
        Deliver(Report::Exit, pair, false, nullptr);
    }
}

// Caches which components want contact calls, so Deliver need not cast and test every component
// for each report. Indices are stored, and the component count is noted to show when the list is
// out of date.
void PhysicsWorld::RefreshListeners(Collider2D& c) {
    const auto& components = c.gameObject()->components();
    c.listeners_.clear();
    for (size_t i = 0; i < components.size(); ++i) {
        if (auto* b = dynamic_cast<Behaviour*>(components[i].get())) {
            uint32_t mask = b->callbackMask() & (kCallbackCollision | kCallbackTrigger);
            if (mask) {
                c.listeners_.emplace_back(static_cast<uint32_t>(i), mask);
            }
        }
    }
    c.listenedCount_ = components.size();
}

// Tells every listening behaviour on one side of a pair. The pair is stored from the view of a, so
// for side b the objects, shapes, velocity and normal are turned round here.
void PhysicsWorld::Deliver(Report report, const Pair& pair, bool sideA, const bool* dead) {
    GameObject* self = sideA ? pair.objectA : pair.objectB;
    GameObject* other = sideA ? pair.objectB : pair.objectA;
    ObjectId selfId = sideA ? pair.idA : pair.idB;
    ObjectId otherId = sideA ? pair.idB : pair.idA;
    Collider2D* mine = sideA ? pair.a : pair.b;
    Collider2D* theirs = sideA ? pair.b : pair.a;
    uint32_t bit = pair.trigger ? kCallbackTrigger : kCallbackCollision;
    // Has to pass before mine is touched, since a destroyed object takes its shapes with it.
    if (!Alive(self, selfId) || !Alive(other, otherId)) {
        return;
    }
    // listenedCount_ starts at the largest size_t, so the first report always builds the list.
    if (mine->listenedCount_ != self->components().size()) {
        RefreshListeners(*mine);
    }
    Collision2D collision;
    bool built = false;
    for (size_t k = 0;; ++k) {
        // Re-checked before every call: the last one may have ended the pair or freed either object.
        if ((dead && *dead) || !Alive(self, selfId) || !Alive(other, otherId) || !self->activeInHierarchy()) {
            return;
        }
        // The size is read again on each turn, because a callback can lead to a nested Deliver
        // that rebuilds this same list.
        if (k >= mine->listeners_.size()) {
            return;
        }
        // A copy, so it stays valid if the list is rebuilt during the call.
        auto [index, mask] = mine->listeners_[k];
        const auto& components = self->components();
        if (!(mask & bit) || index >= components.size()) {
            continue;
        }
        // The cast needs no check, as RefreshListeners stores only the indices of Behaviours.
        auto* behaviour = static_cast<Behaviour*>(components[index].get());
        if (pair.trigger) {
            switch (report) {
            case Report::Enter:
                behaviour->OnTriggerEnter2D(theirs);
                break;
            case Report::Stay:
                behaviour->OnTriggerStay2D(theirs);
                break;
            case Report::Exit:
                behaviour->OnTriggerExit2D(theirs);
                break;
            }
            continue;
        }
        // Filled at the first behaviour that listens and then shared by the rest, so a contact
        // without listeners costs nothing here.
        if (!built) {
            built = true;
            collision.collider = mine;
            collision.otherCollider = theirs;
            collision.rigidbody = mine->attachedRigidbody();
            collision.otherRigidbody = theirs->attachedRigidbody();
            collision.gameObject = other;
            collision.transform = &other->transform();
            collision.relativeVelocity = sideA ? pair.relativeVelocity : -pair.relativeVelocity;
            // An exit leaves contactCount at 0, since the stored points belong to an earlier
            // touch.
            if (report != Report::Exit) {
                // The stored normal points from a toward b; each side is told the way it is pushed.
                Vector2 normal = sideA ? -pair.normal : pair.normal;
                collision.contactCount = pair.pointCount;
                for (int n = 0; n < pair.pointCount; ++n) {
                    collision.contacts[static_cast<size_t>(n)] = {pair.points[n], normal};
                }
            }
        }
        switch (report) {
        case Report::Enter:
            behaviour->OnCollisionEnter2D(collision);
            break;
        case Report::Stay:
            behaviour->OnCollisionStay2D(collision);
            break;
        case Report::Exit:
            behaviour->OnCollisionExit2D(collision);
            break;
        }
    }
}

} // namespace tv
