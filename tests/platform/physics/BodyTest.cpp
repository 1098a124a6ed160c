/*
 * Checks how Rigidbody2D and its colliders follow the simulation, and how changes made by code
 * reach it. Tests create objects with the fixture's helpers, set velocities, forces or settings,
 * advance by fixed steps and compare the result with values worked out by hand. A body's simulated
 * counterpart appears with a step and goes away on deactivation, so several tests set values
 * before it exists and check that they still apply.
 */
#include "PhysicsFixture.h"
#include "platform/core/Log.h"

#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string_view>

namespace tv {
namespace {

// Length of one fixed step in seconds; the expected values below are built on it.
constexpr float kDt = 0.02f;

class Bodies : public PhysicsTest {
protected:
    // A dynamic ball of the given mass, floating unless gravityScale says otherwise.
    Rigidbody2D* Mover(const std::string& name, Vector2 at, float mass = 1.0f, float gravityScale = 0.0f) {
        GameObject* o = Ball(name, at, 0.5f);
        Rigidbody2D* rb = Body(o, RigidbodyType2D::Dynamic, gravityScale);
        rb->SetMass(mass);
        return rb;
    }
};

TEST_F(Bodies, CodeMoveTeleportsTheBodyAndKeepsItsVelocity) {
    Rigidbody2D* rb = Mover("ball", {0, 0});
    rb->SetVelocity({1, 0});
    Step();
    EXPECT_NEAR(rb->transform().position().x, 0.02f, 1e-5f);

    // The move replaces the place but not the velocity, so the next step adds 1 * 0.02 to the new
    // x and ends at 5.02.
    rb->transform().SetPosition({5, 3, 7});
    Step();
    EXPECT_NEAR(rb->position().x, 5.02f, 1e-5f);
    EXPECT_NEAR(rb->position().y, 3.0f, 1e-5f);
    Vector3 p = rb->transform().position();
    EXPECT_NEAR(p.x, 5.02f, 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 7.0f); // the simulation never touches z
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
}

TEST_F(Bodies, DrawingPlacesABodyBetweenItsPosesAroundTheLastStep) {
    Rigidbody2D* rb = Mover("ball", {0, 0});
    rb->SetVelocity({1, 0});
    Step();
    // A frame shorter than the step: no step runs, and the body is drawn part of the way from its
    // pose before the last step (0) to the one after it (0.02).
    scene.Tick(0.005f);
    // The short frame leaves 0.005 s of a 0.02 s step, a fraction of 0.25. The transform already
    // stands at 0.02, so the offset has to be about -0.015 to draw the body at 0.005.
    const float f = scene.fixedStepFraction();
    EXPECT_NEAR(f, 0.25f, 1e-4f);
    EXPECT_NEAR(rb->transform().position().x + rb->DrawOffset(f).x, 0.02f * f, 1e-5f);
    // At fraction 1 the drawn place is the latest pose itself, so nothing is left to offset.
    EXPECT_NEAR(rb->DrawOffset(1.0f).x, 0.0f, 1e-6f);
    // A body that does not move is drawn where it is.
    Rigidbody2D* still = Mover("still", {3, 0});
    Step();
    EXPECT_EQ(still->DrawOffset(0.0f), Vector2{});
}

TEST_F(Bodies, SimulationWritesPlaceAndRotationBackUnderAParent) {
    GameObject* group = Object("group", {10, 0});
    GameObject* o = Object("spinner", {0, 0}, &group->transform());
    o->transform().SetLocalPosition({0, 0, -2});
    o->AddComponent<BoxCollider2D>();
    Rigidbody2D* rb = Body(o, RigidbodyType2D::Kinematic);
    rb->SetVelocity({1, 0});
    rb->SetAngularVelocity(90);
    // Fifty steps make one second: the body moves 1 unit from world x = 10 and turns by 90
    // degrees. The parent stays at 10, so the local x must come back as 1, not 11.
    Step(50);
    Vector3 p = o->transform().position();
    EXPECT_NEAR(p.x, 11.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
    EXPECT_NEAR(o->transform().localPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(o->transform().eulerZ(), 90.0f, 0.05f);
    EXPECT_NEAR(rb->rotation(), 90.0f, 0.05f);
}

TEST_F(Bodies, GravityScaleSetsTheFall) {
    for (float scale : {0.0f, 1.0f, 2.0f}) {
        // A scene for each scale keeps the fallers apart and starts the clock afresh.
        Scene own;
        GameObject* o = own.CreateGameObject("faller");
        o->AddComponent<CircleCollider2D>();
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(scale);
        for (int i = 0; i < 25; ++i) {
            own.Tick(kDt);
        }
        // Box2D integrates velocity first, then position.
        float expectedVelocity = -9.81f * scale * 25 * kDt;
        // After step k the velocity is k * g * dt, so the distance is g * dt * dt * (1 + 2 + ... +
        // 25), and that sum is 25 * 26 / 2 = 325. At scale 1 this gives a speed of -4.905 and a y
        // of about -1.275.
        float expectedY = -9.81f * scale * kDt * kDt * 25 * 26 / 2;
        EXPECT_NEAR(rb->velocity().y, expectedVelocity, 1e-3f) << scale;
        EXPECT_NEAR(o->transform().position().y, expectedY, 1e-3f) << scale;
    }
}

TEST_F(Bodies, ForceActsForOneStepAndImpulseAtOnce) {
    Rigidbody2D* pushed = Mover("pushed", {0, 0}, 2.0f);
    Rigidbody2D* kicked = Mover("kicked", {0, 3}, 2.0f);
    // Both are asked before their bodies exist: the first step applies them.
    pushed->AddForce({10, 0});
    kicked->AddForce({4, 0}, ForceMode2D::Impulse);
    Step();
    // A force of 10 on mass 2 over 0.02 s adds 0.1, while the impulse of 4 is divided by the mass
    // alone and adds 2.
    EXPECT_NEAR(pushed->velocity().x, 10.0f / 2.0f * kDt, 1e-5f);
    EXPECT_NEAR(kicked->velocity().x, 2.0f, 1e-5f);
    Step();
    EXPECT_NEAR(pushed->velocity().x, 0.1f, 1e-5f); // the force does not carry over

    pushed->AddForce({0, 20});
    kicked->AddForce({0, -4}, ForceMode2D::Impulse);
    EXPECT_NEAR(kicked->velocity().y, -2.0f, 1e-5f); // an impulse needs no step
    Step();
    EXPECT_NEAR(pushed->velocity().y, 0.2f, 1e-5f);
}

TEST_F(Bodies, ForcesLeaveNonDynamicBodiesAlone) {
    GameObject* o = Box("block", {0, 0}, {1, 1});
    Rigidbody2D* rb = Body(o, RigidbodyType2D::Kinematic, 1.0f);
    // The body is kinematic and also has a gravity scale of 1, so staying at rest rules out
    // gravity as well as both kinds of push.
    rb->AddForce({100, 0});
    rb->AddForce({100, 0}, ForceMode2D::Impulse);
    Step(5);
    EXPECT_EQ(rb->velocity(), Vector2{});
    EXPECT_EQ(o->transform().position(), Vector3{});
}

TEST_F(Bodies, LinearDragDampsTheVelocity) {
    Rigidbody2D* free = Mover("free", {0, 0});
    Rigidbody2D* damped = Mover("damped", {0, 5});
    damped->SetLinearDrag(2.0f);
    free->SetVelocity({10, 0});
    damped->SetVelocity({10, 0});
    Step(50);
    EXPECT_NEAR(free->velocity().x, 10.0f, 1e-4f);
    // Each step divides the velocity by 1 + 0.02 * 2 = 1.04, so after 50 steps 10 has dropped to
    // about 1.41.
    EXPECT_NEAR(damped->velocity().x, 10.0f / std::pow(1.0f + kDt * 2.0f, 50.0f), 1e-3f);
    // The free ball has covered 10 units and the damped one about 4.3, which is under half.
    EXPECT_LT(damped->transform().position().x, free->transform().position().x / 2);
}

TEST_F(Bodies, ChildTriggerAddsNoMassAndDoesNotTipTheBody) {
    Rigidbody2D* head = Mover("head", {0, 0}, 2.0f);
    GameObject* look = Object("CheckBox", {0.8f, 0.8f}, &head->transform());
    // The trigger sits off centre on purpose: if it had mass, it would shift the centre of mass
    // and the body could turn.
    look->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    Step();
    head->AddForce({2, 0}, ForceMode2D::Impulse);
    // An impulse of 2 on mass 2 gives exactly 1; mass from the child would make it less.
    EXPECT_NEAR(head->velocity().x, 1.0f, 1e-5f);
    Step(5);
    EXPECT_NEAR(head->angularVelocity(), 0.0f, 1e-5f);
    EXPECT_NEAR(head->transform().eulerZ(), 0.0f, 1e-4f);
}

// Each lock holds its axis against gravity and a sideways push, and the others stay free.
struct FreezeCase {
    const char* name;
    RigidbodyConstraints2D constraints;
    bool xMoves;
    bool yMoves;
};

class Freezes : public Bodies, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freezes, HoldTheirAxes) {
    const FreezeCase& fc = GetParam();
    Rigidbody2D* rb = Mover("ball", {0, 0}, 1.0f, 1.0f);
    rb->SetConstraints(fc.constraints);
    // Unlocked, ten steps carry the ball about 1.1 sideways and 0.22 down, both well above the
    // 0.01 limit. On a locked axis the velocity must be exactly zero too.
    for (int i = 0; i < 10; ++i) {
        rb->AddForce({50, 0});
        Step();
    }
    Vector3 p = rb->transform().position();
    EXPECT_EQ(std::fabs(p.x) > 0.01f, fc.xMoves) << p.x;
    EXPECT_EQ(std::fabs(p.y) > 0.01f, fc.yMoves) << p.y;
    EXPECT_EQ(std::fabs(rb->velocity().x) > 0.0f, fc.xMoves);
    EXPECT_EQ(std::fabs(rb->velocity().y) > 0.0f, fc.yMoves);
}

INSTANTIATE_TEST_SUITE_P(
    Constraints, Freezes,
    ::testing::Values(FreezeCase{"None", RigidbodyConstraints2D::None, true, true},
                      FreezeCase{"FreezePositionX", RigidbodyConstraints2D::FreezePositionX, false, true},
                      FreezeCase{"FreezePositionY", RigidbodyConstraints2D::FreezePositionY, true, false},
                      FreezeCase{"FreezeAll", RigidbodyConstraints2D::FreezeAll, false, false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Bodies, FrozenAxisHoldsWhenAnotherBodyHitsIt) {
    Rigidbody2D* post = Mover("post", {0, 0});
    post->SetConstraints(RigidbodyConstraints2D::FreezePositionX | RigidbodyConstraints2D::FreezeRotation);
    Rigidbody2D* bullet = Mover("bullet", {-2, 0});
    // Unhindered, 30 steps at 0.2 each would carry the bullet 6 units. Both radii are 0.5, so
    // contact comes at x = -1, and the limit of -0.9 leaves a little slack.
    bullet->SetVelocity({10, 0});
    Step(30);
    EXPECT_FLOAT_EQ(post->transform().position().x, 0.0f);
    EXPECT_LT(bullet->transform().position().x, -0.9f); // stopped against it, not through it
}

TEST_F(Bodies, FreezeRotationCanBeClearedToLetTheBodyTurn) {
    Rigidbody2D* rb = Mover("head", {0, 0});
    // With no drag, ten steps at 90 degrees a second turn the body by 18 degrees, the value
    // expected at the end.
    rb->SetAngularDrag(0.0f);
    rb->SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    rb->SetAngularVelocity(90);
    Step(10);
    EXPECT_FLOAT_EQ(rb->transform().eulerZ(), 0.0f);

    // Clears this one flag and leaves others alone; here no other was set, so None remains.
    rb->SetConstraints(rb->constraints() & ~RigidbodyConstraints2D::FreezeRotation);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::None);
    rb->SetAngularVelocity(90);
    Step(10);
    EXPECT_NEAR(rb->transform().eulerZ(), 18.0f, 0.01f);
}

TEST_F(Bodies, InstantiatedCopiesGetBodiesOfTheirOwn) {
    GameObject* part = scene.CreateTemplate("part");
    part->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
    auto* templateBody = part->AddComponent<Rigidbody2D>();
    templateBody->SetMass(3.0f);
    templateBody->SetLinearDrag(0.5f);
    templateBody->SetGravityScale(0.0f);
    templateBody->SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    // Set while the template has no simulated body. The copies take this velocity over along with
    // the other settings.
    templateBody->SetVelocity({1, 0});

    GameObject* a = scene.Instantiate(*part, {0, 0, 0}, Quaternion::Identity());
    GameObject* b = scene.Instantiate(*part, {0, 5, 0}, Quaternion::Identity());
    auto* ra = a->GetComponent<Rigidbody2D>();
    auto* rbb = b->GetComponent<Rigidbody2D>();
    EXPECT_FLOAT_EQ(ra->mass(), 3.0f);
    EXPECT_FLOAT_EQ(ra->linearDrag(), 0.5f);
    EXPECT_EQ(ra->constraints(), RigidbodyConstraints2D::FreezeRotation);
    Step();
    ASSERT_NE(ra->body(), nullptr);
    EXPECT_NE(ra->body(), rbb->body());
    // A template is inactive, so it never enters the simulation, and the count of two at the end
    // covers the copies only.
    EXPECT_EQ(templateBody->body(), nullptr);
    rbb->SetVelocity({-1, 0});
    // Copy a has now moved ten steps at nearly 0.02 each, about 0.19 with drag. Copy b went one
    // step right and nine left, ending below zero.
    Step(9);
    EXPECT_GT(a->transform().position().x, 0.1f);
    EXPECT_LT(b->transform().position().x, 0.0f);
    EXPECT_EQ(world().rigidbodyCount(), 2u);
}

TEST_F(Bodies, PooledBodyComesBackAtRestWhereCodePutIt) {
    Rigidbody2D* rb = Mover("part", {0, 0}, 2.0f);
    rb->SetConstraints(RigidbodyConstraints2D::FreezeRotation);
    rb->SetVelocity({3, 0});
    Step();
    GameObject* o = rb->gameObject();
    o->SetActive(false);
    // Deactivation drops the simulated body at once, without waiting for a step.
    EXPECT_EQ(rb->body(), nullptr);
    o->transform().SetPosition({0, 10, 0});
    Step(3);
    EXPECT_NEAR(o->transform().position().y, 10.0f, 1e-6f); // parked objects do not move

    o->SetActive(true);
    Step();
    // The velocity of 3 is lost with the old body, but settings such as mass and constraints
    // survive on the component and apply to the new one.
    EXPECT_EQ(rb->velocity(), Vector2{});
    EXPECT_NEAR(rb->position().y, 10.0f, 1e-6f);
    EXPECT_FLOAT_EQ(rb->mass(), 2.0f);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::FreezeRotation);
}

TEST_F(Bodies, BodyKindAndSimulatedCanChangeOnALiveBody) {
    Rigidbody2D* rb = Mover("ball", {0, 0}, 1.0f, 1.0f);
    Step(5);
    float y = rb->transform().position().y;
    EXPECT_LT(y, 0.0f);
    rb->SetBodyType(RigidbodyType2D::Static);
    Step(5);
    EXPECT_FLOAT_EQ(rb->transform().position().y, y);
    rb->SetBodyType(RigidbodyType2D::Dynamic);
    // Set before the next step, so the body is dynamic again but still does not fall until
    // simulation is switched back on.
    rb->SetSimulated(false);
    Step(5);
    EXPECT_FLOAT_EQ(rb->transform().position().y, y);
    rb->SetSimulated(true);
    Step(5);
    EXPECT_LT(rb->transform().position().y, y);
}

TEST_F(Bodies, SettingsOutOfRangeAreRefused) {
    std::vector<std::string> errors;
    Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view text) {
        // Only errors are collected, so messages of other levels cannot upset the count.
        if (level == LogLevel::Error) {
            errors.emplace_back(text);
        }
    });
    Rigidbody2D* rb = Mover("ball", {0, 0}, 2.0f);
    rb->SetMass(0.0f);
    rb->SetMass(-1.0f);
    rb->SetLinearDrag(-1.0f);
    auto* circle = rb->GetComponent<CircleCollider2D>();
    circle->SetRadius(-1.0f);
    EXPECT_FLOAT_EQ(rb->mass(), 2.0f);
    EXPECT_FLOAT_EQ(rb->linearDrag(), 0.0f);
    EXPECT_FLOAT_EQ(circle->radius(), 0.5f);
    Log::SetSink(previous);
    // Four refused calls, two for mass and one each for drag and radius, log one error apiece and
    // leave the old values in place.
    EXPECT_EQ(errors.size(), 4u);
}

TEST_F(Bodies, ShapesScaleWithTheTransform) {
    GameObject* parent = Object("parent", {3, 4});
    parent->transform().SetLocalScale({2, 1, 1});
    GameObject* o = Object("box", {0, 0}, &parent->transform());
    o->transform().SetLocalPosition({0, 0, 0});
    auto* box = o->AddComponent<BoxCollider2D>();
    box->SetSize({1, 2});
    box->SetOffset({0.5f, 0});
    // Read before a step has run. The parent's scale of 2 doubles the offset and the width: the
    // centre is 3 + 0.5 * 2 = 4 and the half width 1, while the half height stays 1.
    Bounds2D b = box->bounds();
    EXPECT_NEAR(b.center.x, 4.0f, 1e-5f);
    EXPECT_NEAR(b.center.y, 4.0f, 1e-5f);
    EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-5f);

    // The simulated shape is scaled too: the doubled box reaches x = 5, into the probe.
    GameObject* probe = Ball("probe", {5.4f, 4}, 0.5f, true);
    Listen(probe);
    Step();
    EXPECT_THAT(Take(), ::testing::ElementsAre("probe:TriggerEnter:box"));
    // At scale 1 the box is centred at 3.5 and ends at x = 4, clear of the probe, whose left edge
    // is 5.4 - 0.5 = 4.9.
    parent->transform().SetLocalScale({1, 1, 1}); // shrinks the box, which then misses
    Step();
    EXPECT_THAT(Take(), ::testing::ElementsAre("probe:TriggerExit:box"));
}

} // namespace
} // namespace tv
