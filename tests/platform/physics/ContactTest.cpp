/*
 * Runs small scenes through the physics step and compares the logged contact reports with the
 * expected ones. A test places shapes, attaches a ContactLog to the objects it watches, steps the
 * scene, then drains the shared log with Take, so a later check sees only newer reports. Listeners
 * have to be attached before the step whose reports matter. Where the order of the two sides is
 * left open the lists are matched unordered, and order between kinds of report is checked by
 * slicing the list. Some tests use a hook to change the scene from inside a report and check what
 * happens to reports still pending.
 */
#include "PhysicsFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class Contacts : public PhysicsTest {};

// The ground's top is at 0.5 and the ball's lowest point starts at 1.2 - 0.5 = 0.7, so the ball
// falls 0.2 before the first report.
TEST_F(Contacts, FallingBodyEntersStaysAndExitsOnStaticGround) {
    GameObject* ground = Box("ground", {0, 0}, {10, 1});
    GameObject* ball = Ball("ball", {0, 1.2f}, 0.5f);
    Rigidbody2D* rb = Body(ball, RigidbodyType2D::Dynamic, 1.0f);
    ContactLog* ballLog = Listen(ball);
    ContactLog* groundLog = Listen(ground);

    // The landing step depends on gravity, so the loop waits for the first report. The cap of 50
    // steps, one second of scene time, ends it if nothing is ever reported.
    int steps = 0;
    while (log.empty() && steps < 50) {
        Step();
        ++steps;
    }
    ASSERT_THAT(Take(), UnorderedElementsAre("ball:CollisionEnter:ground", "ground:CollisionEnter:ball"));
    // A reference to the listener's field, not a copy. The next collision report to the ball
    // overwrites it, so these checks must come before the next Step.
    const Collision2D& hit = ballLog->lastCollision;
    // The data is seen from the receiver: collider and rigidbody are its own, while gameObject,
    // transform, otherCollider and otherRigidbody belong to the other side.
    EXPECT_EQ(hit.collider, ball->GetComponent<CircleCollider2D>());
    EXPECT_EQ(hit.otherCollider, ground->GetComponent<BoxCollider2D>());
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_EQ(hit.transform, &ground->transform());
    EXPECT_EQ(hit.rigidbody, rb);
    // The ground has a collider but no Rigidbody2D, so this is null and callbacks must expect
    // that.
    EXPECT_EQ(hit.otherRigidbody, nullptr);
    ASSERT_GE(hit.contactCount, 1);
    EXPECT_NEAR(hit.GetContact(0).normal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-4f); // the ground pushes the ball up
    // The contact lies at the ground's top, 0 + 1 / 2 = 0.5. The tolerance leaves room for a small
    // gap or overlap at the moment of touch.
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.5f, 0.05f);
    EXPECT_LT(hit.relativeVelocity.y, -1.0f); // the ball was falling when it touched
    // The ground receives the same contact with the normal and the relative velocity reversed.
    EXPECT_NEAR(groundLog->lastCollision.GetContact(0).normal.y, -1.0f, 1e-4f);
    EXPECT_GT(groundLog->lastCollision.relativeVelocity.y, 1.0f);

    Step(3); // resting: one stay per step on each side
    EXPECT_EQ(Take().size(), 6u);
    EXPECT_EQ(ballLog->lastCollision.gameObject, ground);

    // Lifts the ball's lowest point to 4.5. The move itself is not checked for reports; the exit
    // is expected from the Step that follows.
    ball->transform().SetPosition({0, 5, 0});
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("ball:CollisionExit:ground", "ground:CollisionExit:ball"));
    // An exit carries no contact points, so GetContact(0) has nothing to return here.
    EXPECT_EQ(ballLog->lastCollision.contactCount, 0);
    Step();
    EXPECT_THAT(Take(), IsEmpty());
}

// Trigger pairs report overlaps whatever the body kinds, including two bodies Box2D never pairs.
struct TriggerCase {
    const char* name;
    // typeA is read only when this is true; otherwise the object has a collider alone. The same
    // holds for hasBodyB and typeB.
    bool hasBodyA;
    RigidbodyType2D typeA;
    // In every row at least one of triggerA and triggerB is true, because two solid shapes would
    // not give trigger reports.
    bool triggerA;
    bool hasBodyB;
    RigidbodyType2D typeB;
    bool triggerB;
};

class TriggerPairs : public Contacts, public ::testing::WithParamInterface<TriggerCase> {};

// The box's right edge is at 0.5 and the ball's left edge at 0.8 - 0.5 = 0.3, so they overlap from
// the start. Body's default gravity scale of 0 keeps dynamic bodies from drifting, so the overlap
// changes only through the SetPosition calls.
TEST_P(TriggerPairs, EnterStayAndExitOnBothSides) {
    const TriggerCase& tc = GetParam();
    GameObject* a = Box("a", {0, 0}, {1, 1}, tc.triggerA);
    GameObject* b = Ball("b", {0.8f, 0}, 0.5f, tc.triggerB);
    if (tc.hasBodyA) {
        Body(a, tc.typeA);
    }
    if (tc.hasBodyB) {
        Body(b, tc.typeB);
    }
    Listen(a);
    Listen(b);

    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("a:TriggerEnter:b", "b:TriggerEnter:a"));
    // Two steps times two sides give four reports. The matcher counts duplicates, so each string
    // has to be listed twice.
    Step(2);
    EXPECT_THAT(Take(), UnorderedElementsAre("a:TriggerStay:b", "b:TriggerStay:a", "a:TriggerStay:b",
                                             "b:TriggerStay:a"));
    b->transform().SetPosition({3, 0, 0}); // code moves it away, whatever its body kind
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("a:TriggerExit:b", "b:TriggerExit:a"));
    Step();
    EXPECT_THAT(Take(), IsEmpty());
    // Puts the ball's centre on the box's corner, a clear overlap. A second enter shows that the
    // pair was forgotten after its exit.
    b->transform().SetPosition({0.5f, 0.5f, 0}); // and back
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("a:TriggerEnter:b", "b:TriggerEnter:a"));
}

// Box2D makes a contact only if at least one of the two bodies is dynamic. That holds for the last
// two rows only, so the first six check overlaps it would not find by itself. The lambda turns the
// row's name into the test name, so names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    BodyKinds, TriggerPairs,
    ::testing::Values(TriggerCase{"StaticTriggerStaticSolid", false, RigidbodyType2D::Static, true, false,
                                  RigidbodyType2D::Static, false},
                      TriggerCase{"StaticTriggerStaticTrigger", false, RigidbodyType2D::Static, true, false,
                                  RigidbodyType2D::Static, true},
                      TriggerCase{"KinematicTriggerStatic", true, RigidbodyType2D::Kinematic, true, false,
                                  RigidbodyType2D::Static, false},
                      TriggerCase{"StaticTriggerKinematic", false, RigidbodyType2D::Static, true, true,
                                  RigidbodyType2D::Kinematic, false},
                      TriggerCase{"KinematicTriggerKinematicTrigger", true, RigidbodyType2D::Kinematic, true,
                                  true, RigidbodyType2D::Kinematic, true},
                      TriggerCase{"StaticRigidbodyTriggerStatic", true, RigidbodyType2D::Static, true, false,
                                  RigidbodyType2D::Static, false},
                      TriggerCase{"DynamicTriggerStaticSolid", true, RigidbodyType2D::Dynamic, true, false,
                                  RigidbodyType2D::Static, false},
                      TriggerCase{"DynamicSolidStaticTrigger", true, RigidbodyType2D::Dynamic, false, false,
                                  RigidbodyType2D::Static, true}),
    [](const auto& c) { return std::string(c.param.name); });

// All three pairs overlap: a with b, a with c, and b with c in the square from 0 to 0.5 on both
// axes. None has a trigger or a dynamic body, so silence is the rule here, unlike in TriggerPairs.
TEST_F(Contacts, SolidPairsOfNonDynamicBodiesReportNothing) {
    GameObject* a = Box("a", {0, 0}, {1, 1});
    GameObject* b = Box("b", {0.5f, 0}, {1, 1});
    GameObject* c = Box("c", {0, 0.5f}, {1, 1});
    Body(b, RigidbodyType2D::Kinematic);
    Listen(a);
    Listen(b);
    Listen(c);
    Step(3);
    EXPECT_THAT(Take(), IsEmpty());
}

// Two cases of shapes that overlap but belong together: two colliders on one object, and a child's
// collider carried by its parent's body. The block and the head stand 5 apart so that they cannot
// add reports of their own.
TEST_F(Contacts, ShapesOfOneObjectOrBodyNeverTouchEachOther) {
    GameObject* block = Box("block", {0, 0}, {1, 1});
    block->AddComponent<CircleCollider2D>()->SetIsTrigger(true); // its own trigger area
    GameObject* head = Ball("head", {5, 0}, 0.5f);
    Body(head, RigidbodyType2D::Dynamic);
    // Object sets a world position even under a parent, so the child sits 0.2 above the head's
    // centre and overlaps it.
    Object("CheckBox", {5, 0.2f}, &head->transform())->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    Listen(block);
    Listen(head);
    Listen(head->transform().GetChild(0)->gameObject());
    Step(2);
    EXPECT_THAT(Take(), IsEmpty());
}

// The wall spans x 1.75 to 2.25 and the shot's radius is 0.25, so they overlap while the shot's
// centre is between 1.5 and 2.5.
TEST_F(Contacts, KinematicTriggerMovedByItsVelocityEntersAndLeaves) {
    GameObject* wall = Box("wall", {2, 0}, {0.5f, 4});
    GameObject* shot = Ball("shot", {0, 0}, 0.25f, true);
    Rigidbody2D* rb = Body(shot, RigidbodyType2D::Kinematic);
    rb->SetVelocity({10, 0}); // 0.2 per step
    Listen(wall);
    Listen(shot);
    // Five steps bring the centre to 1.0 and its front edge to 1.25, still short of the wall.
    Step(5);
    EXPECT_THAT(Take(), IsEmpty());
    // Ten more steps bring the centre to 3.0, past the far side, so the enter, the stays and the
    // exit all fall into this one batch.
    Step(10);
    Reports seen = Take();
    // The number of stays in between is left open; only the first two and last two reports are
    // fixed. The size check keeps the slices below inside the list.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_THAT(Reports(seen.begin(), seen.begin() + 2),
                UnorderedElementsAre("wall:TriggerEnter:shot", "shot:TriggerEnter:wall"));
    EXPECT_THAT(Reports(seen.end() - 2, seen.end()),
                UnorderedElementsAre("wall:TriggerExit:shot", "shot:TriggerExit:wall"));
    EXPECT_GT(shot->transform().position().x, 2.5f);
}

TEST_F(Contacts, DisabledColliderExitsAtOnceAndEntersAgainWhenEnabled) {
    GameObject* block = Box("block", {0, 0}, {1, 1}, true);
    GameObject* head = Ball("head", {0.5f, 0}, 0.5f);
    Body(head, RigidbodyType2D::Dynamic);
    Listen(block);
    Listen(head);
    Step(2);
    // Drops the enter and stay reports so that the next Take shows only what disabling causes.
    Take();

    // The exit is reported inside SetEnabled, with no Step in between, so callbacks can run in the
    // middle of the caller's code.
    block->GetComponent<BoxCollider2D>()->SetEnabled(false);
    EXPECT_THAT(Take(), UnorderedElementsAre("block:TriggerExit:head", "head:TriggerExit:block"));
    Step(2);
    EXPECT_THAT(Take(), IsEmpty());

    block->GetComponent<BoxCollider2D>()->SetEnabled(true);
    EXPECT_THAT(Take(), IsEmpty()); // shapes join at the next step
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("block:TriggerEnter:head", "head:TriggerEnter:block"));
}

// An object that leaves the scene mid-contact: only the survivor hears of it, while the other still exists.
class LeavingObject : public Contacts, public ::testing::WithParamInterface<bool> {};

// The ground's top is at 0.5 and the food's lowest point at 0.4, so they touch from the first
// step. Both objects listen, so an exit sent to the leaving food would show up as an extra entry
// in the exact lists below.
TEST_P(LeavingObject, ReportsExitToTheSurvivor) {
    bool destroy = GetParam();
    GameObject* ground = Box("ground", {0, 0}, {4, 1});
    GameObject* food = Ball("food", {0, 0.9f}, 0.5f);
    Body(food, RigidbodyType2D::Dynamic);
    ContactLog* groundLog = Listen(ground);
    Listen(food);
    // Filled by the hook and read at the end, so it must be declared outside the lambda that
    // captures it by reference.
    std::string otherName;
    groundLog->hook = [&](const std::string& report, Collider2D* other) {
        if (report == "CollisionExit") {
            otherName = other->gameObject()->name(); // the shape handed out must still be valid
        }
    };
    Step(2);
    Take();

    if (destroy) {
        scene.Destroy(food);
        Step(); // the object stays in place, and in contact, until the end of this frame
        EXPECT_THAT(Take(), ElementsAre("ground:CollisionStay:food", "food:CollisionStay:ground",
                                        "ground:CollisionExit:food"));
    } else {
        // Unlike Destroy, which waits for the end of the frame, deactivation reports the exit
        // before it returns.
        food->SetActive(false);
        EXPECT_THAT(Take(), ElementsAre("ground:CollisionExit:food"));
    }
    EXPECT_EQ(otherName, "food");
    // The food's collider has left the world in both variants; only the ground's is still
    // registered.
    EXPECT_EQ(world().colliderCount(), 1u);
    Step(2);
    EXPECT_THAT(Take(), IsEmpty());
}

// Bool() supplies false and true, and the lambda gives the two runs readable names.
INSTANTIATE_TEST_SUITE_P(DeactivatedOrDestroyed, LeavingObject, ::testing::Bool(),
                         [](const auto& c) { return c.param ? "Destroyed" : "Deactivated"; });

TEST_F(Contacts, ColliderDisabledInCallbackDropsItsPendingReports) {
    // The head touches two blocks in the same step; the first report disables the other block.
    GameObject* head = Ball("head", {0, 0}, 0.5f);
    // Without gravity the head stays at the origin, where it overlaps each block by 0.1: its edges
    // are at -0.5 and 0.5, the blocks' near edges at -0.4 and 0.4.
    Body(head, RigidbodyType2D::Dynamic);
    GameObject* first = Box("first", {0.9f, 0}, {1, 1}, true);
    GameObject* second = Box("second", {-0.9f, 0}, {1, 1}, true);
    ContactLog* headLog = Listen(head);
    Listen(first);
    Listen(second);
    bool disabled = false;
    // Disables whichever block was not reported first, so the test does not depend on the order in
    // which the pairs are handled.
    headLog->hook = [&](const std::string& report, Collider2D* other) {
        if (report == "TriggerEnter" && !disabled) {
            disabled = true;
            GameObject* victim = other->gameObject() == first ? second : first;
            victim->GetComponent<BoxCollider2D>()->SetEnabled(false);
        }
    };
    Step();
    Reports seen = Take();
    // Exactly one block was met; the disabled one is neither entered nor exited.
    ASSERT_EQ(seen.size(), 2u);
    // Finds the block's name from whichever side reported first. Both "head:TriggerEnter:first"
    // and "first:TriggerEnter:head" give "first": if the text after the last colon is "head", the
    // name stands before the first colon.
    std::string met = seen[0].substr(seen[0].rfind(':') + 1) == "head"
                          ? seen[0].substr(0, seen[0].find(':'))
                          : seen[0].substr(seen[0].rfind(':') + 1);
    EXPECT_THAT(seen, UnorderedElementsAre("head:TriggerEnter:" + met, met + ":TriggerEnter:head"));
    // The surviving pair goes on as normal, and the disabled block stays silent.
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("head:TriggerStay:" + met, met + ":TriggerStay:head"));
}

// The head's lowest point is 0.45 against the block's top at 0.5, so the solid contact begins in
// the first step.
TEST_F(Contacts, TriggerSwitchInCallbackTakesEffectNextStep) {
    GameObject* block = Box("block", {0, 0}, {1, 1});
    GameObject* head = Ball("head", {0, 0.95f}, 0.5f);
    Rigidbody2D* rb = Body(head, RigidbodyType2D::Dynamic, 1.0f);
    rb->SetVelocity({0, -1});
    ContactLog* headLog = Listen(head);
    Listen(block);
    headLog->hook = [&](const std::string& report, Collider2D* other) {
        if (report == "CollisionEnter") {
            other->SetIsTrigger(true); // god mode: the block loses its solid shape
        }
    };
    Step();
    // The switch happens during these reports, yet both sides still get the collision enter.
    EXPECT_THAT(Take(), UnorderedElementsAre("head:CollisionEnter:block", "block:CollisionEnter:head"));
    Step();
    Reports next = Take();
    // The old solid pair ends before the new trigger pair begins, so a listener never sees the two
    // states overlap.
    ASSERT_EQ(next.size(), 4u);
    EXPECT_THAT(Reports(next.begin(), next.begin() + 2),
                UnorderedElementsAre("head:CollisionExit:block", "block:CollisionExit:head"));
    EXPECT_THAT(Reports(next.begin() + 2, next.end()),
                UnorderedElementsAre("head:TriggerEnter:block", "block:TriggerEnter:head"));
    // No longer solid: the head falls into the block.
    Step(20);
    // A solid block would hold the head's centre near 0.5 + 0.5 = 1.0, so a value below 0.5 shows
    // that it passed into the block.
    EXPECT_LT(head->transform().position().y, 0.5f);
}

// The child's trigger sits above the head, so on the way up it meets the block before the head's
// own circle does.
TEST_F(Contacts, ChildColliderReportsToTheChildOnly) {
    GameObject* head = Ball("head", {0, 0}, 0.5f);
    Rigidbody2D* rb = Body(head, RigidbodyType2D::Dynamic);
    GameObject* look = Object("CheckBox", {0, 0.75f}, &head->transform());
    look->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    GameObject* block = Box("block", {0, 1.6f}, {1, 0.5f});
    Listen(head);
    Listen(look);
    Listen(block);

    Step();
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(look->GetComponent<BoxCollider2D>()->attachedRigidbody(), rb);
    EXPECT_EQ(world().box2d().GetBodyCount(), 2); // the child is a shape of the head's body

    rb->SetVelocity({0, 10}); // the body carries the child's shape into the block
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("CheckBox:TriggerEnter:block", "block:TriggerEnter:CheckBox"));
    // The head's top starts at 0.5 and the block's underside is at 1.35. At 0.2 per step the gap
    // of 0.85 closes on the fifth step after the velocity is set, within the seven run here.
    Step(6);
    Reports seen = Take();
    ASSERT_FALSE(seen.empty());
    EXPECT_THAT(seen, ::testing::Contains("head:CollisionEnter:block"));
    for (const std::string& s : seen) {
        EXPECT_FALSE(s.starts_with("head:Trigger")) << s; // the child's overlap never reaches the parent
    }
}

TEST_F(Contacts, ChildMovedByCodeMovesItsShapeOnTheBody) {
    GameObject* head = Ball("head", {0, 0}, 0.5f);
    Body(head, RigidbodyType2D::Dynamic);
    GameObject* look = Object("CheckBox", {0, 0.75f}, &head->transform());
    look->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    GameObject* pickup = Box("pickup", {3, 0}, {1, 1}, true);
    Listen(look);
    Listen(pickup);
    Step();
    // Moves only the child's transform, onto the pickup at x = 3. The shape has to follow at the
    // next step although the body itself did not move.
    look->transform().SetLocalPosition({3, 0, 0});
    Step();
    EXPECT_THAT(Take(), UnorderedElementsAre("CheckBox:TriggerEnter:pickup", "pickup:TriggerEnter:CheckBox"));
    // Moving the child must not drag the parent's body along.
    EXPECT_NEAR(head->transform().position().x, 0.0f, 1e-4f);
}

// The head overlaps both boxes by 0.1. Destroying one inside the first report frees it at once,
// while its own enter may still be waiting, so that pending report must be dropped rather than
// delivered with a dangling pointer.
TEST_F(Contacts, ObjectDestroyedImmediatelyInCallbackIsNeverHandedOut) {
    GameObject* head = Ball("head", {0, 0}, 0.5f, true);
    Body(head, RigidbodyType2D::Dynamic);
    GameObject* a = Box("a", {0.9f, 0}, {1, 1});
    GameObject* b = Box("b", {-0.9f, 0}, {1, 1});
    ContactLog* headLog = Listen(head);
    Listen(a);
    Listen(b);
    // Needs no guard flag: the destroyed box never reports an enter, so the hook does not run a
    // second time and remove the survivor.
    headLog->hook = [&](const std::string& report, Collider2D* other) {
        if (report == "TriggerEnter") {
            scene.DestroyImmediate(other->gameObject() == a ? b : a);
        }
    };
    Step();
    Reports seen = Take();
    EXPECT_EQ(seen.size(), 2u); // one pair entered on both sides; the freed object never appears after
    // The remaining pair reports one stay per side.
    Step();
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(Contacts, SceneTearsDownWithLiveContactsSilently) {
    // A separate scene, so the test can destroy it itself and look at the log afterwards. The
    // fixture's scene ends only after the test body.
    auto owned = std::make_unique<Scene>();
    GameObject* ground = owned->CreateGameObject("ground");
    ground->AddComponent<BoxCollider2D>()->SetSize({4, 1});
    GameObject* ball = owned->CreateGameObject("ball");
    ball->transform().SetPosition({0, 0.9f, 0});
    ball->AddComponent<CircleCollider2D>();
    ball->AddComponent<Rigidbody2D>();
    GameObject* child = owned->CreateGameObject("child", &ball->transform());
    child->AddComponent<BoxCollider2D>()->SetIsTrigger(true);
    std::vector<std::string> seen;
    // Set by hand because Listen would write to the fixture's log.
    ground->AddComponent<ContactLog>()->log = &seen;
    // A template and a copy of it are present too, so teardown also has to handle a collider that
    // belongs to a template. The copy at x = 3 stands beyond the ground's edge at x = 2.
    GameObject* tmpl = owned->CreateTemplate("tmpl");
    tmpl->AddComponent<CircleCollider2D>();
    owned->Instantiate(*tmpl, {3, 0.5f, 0}, Quaternion::Identity());
    for (int i = 0; i < 3; ++i) {
        owned->Tick(0.02f);
    }
    // Confirms that the contact was live; without it the comparison after the reset would prove
    // nothing.
    ASSERT_FALSE(seen.empty());
    size_t before = seen.size();
    owned.reset();
    EXPECT_EQ(seen.size(), before); // tearing down reports no exits
}

} // namespace
} // namespace tv
