/*
 * Checks how the snake is built, steered, kept inside the view and followed by the camera, and how
 * the picture is fitted to the screen. Tests of the starting snake call Build and run a fraction
 * of a second; those that need a moving or steered snake also call PlayToGame. Index 0 is the head
 * throughout, and later parts trail below it. SlerpVector and CameraResolution are also tested on
 * their own, without the fixture, against numbers that can be worked out by hand.
 */
#include "SceneFixture.h"
#include "app/SceneValues.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "snake/CameraMovement.h"
#include "snake/CameraResolution.h"

#include <cmath>

namespace tv {
namespace {

using testing::SceneFixture;

class SnakeScene : public SceneFixture {};

TEST_F(SnakeScene, FivePartSnakeIsBuiltAfterAFifthOfASecondAndSpreadAfterAnother) {
    OfflineAccount account;
    account.basicSkinTail = 5;
    Build(account);
    // The looks at 0.05, 0.15 and 0.25 s fall midway between the 0.1 s steps, so a frame more or
    // less does not matter. The last part goes from no part at all to -0.8 and then to -1.6.
    runner->RunFor(0.05);
    EXPECT_TRUE(snake().BodyParts.empty()) << "parts come 0.1 s after the reset";
    runner->RunFor(0.1);
    ASSERT_EQ(snake().BodyParts.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(PartY(i), -0.2f * static_cast<float>(i), 1e-4f) << "part " << i << " at 0.1 s";
    }
    runner->RunFor(0.1);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(PartY(i), -0.4f * static_cast<float>(i), 1e-4f) << "part " << i << " at 0.2 s";
    }
}

TEST_F(SnakeScene, OnlyTheHeadHasItsContactShapesOnAndLaterPartsDrawOnTop) {
    Build();
    runner->RunFor(0.25);
    ASSERT_EQ(snake().BodyParts.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        auto* circle = Part(i)->GetComponent<CircleCollider2D>();
        auto* check = Part(i)->transform().Find("CheckBox")->gameObject()->GetComponent<BoxCollider2D>();
        EXPECT_EQ(circle->enabled(), i == 0) << i;
        // This only demands that the boxes of later parts are off; the head's own box is checked
        // after the loop.
        EXPECT_EQ(i == 0 || !check->enabled(), true) << i;
        EXPECT_EQ(Part(i)->GetComponent<SpriteRenderer>()->sortingOrder(),
                  scene::kPartSortingOrder + static_cast<int>(i));
        EXPECT_EQ(Part(i)->tag(), "Snake");
    }
    EXPECT_TRUE(
        Part(0)->transform().Find("CheckBox")->gameObject()->GetComponent<BoxCollider2D>()->enabled());
    EXPECT_EQ(snake().PartsAmountTextMesh->transform().parent(), &Part(0)->transform());
    EXPECT_EQ(snake().PartsAmountTextMesh->text, "5");
}

TEST_F(SnakeScene, FingerDraggedHalfAUnitLeftPushesTheHeadWithTwentyFive) {
    Build();
    PlayToGame();
    Rigidbody2D* body = Part(0)->GetComponent<Rigidbody2D>();
    // A bare body, so the velocity shows the push alone: impulse = force * step / mass.
    body->SetLinearDrag(0.0f);
    body->SetMass(1.0f);
    body->SetVelocity({0.0f, 0.0f});
    // Ten units fill the 1920 pixels of height, so a unit is 192 pixels and the half-unit drag
    // goes from x = 540 to 444.
    const float pixelsPerUnit = 1920.0f / 10.0f;
    runner->PointerDown({540.0f, 600.0f});
    // The press gets frames of its own, so that the drag is measured from the point where the
    // finger went down.
    runner->RunFrames(2);
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-4f) << "pressing alone pushes nothing";
    runner->PointerMove({540.0f - 0.5f * pixelsPerUnit, 600.0f});
    runner->RunFrames(3);
    // Three frames have run but the push of a single step is expected, since the finger moved once
    // and then held still. With a step of 0.02 s that would be -0.5.
    EXPECT_NEAR(body->velocity().x, -25.0f * scene.get()->clock().fixedDeltaTime / 1.0f, 0.02f);
    runner->PointerUp({540.0f - 0.5f * pixelsPerUnit, 600.0f});
}

TEST_F(SnakeScene, HeadIsHeldInsideTheViewOnANineBySixteenScreen) {
    Build();
    PlayToGame();
    // Half the view's height is 5, and 5 * 9 / 16 = 2.8125. The head stops 0.27 short of that
    // edge, at 2.5425 on either side.
    EXPECT_FLOAT_EQ(SnakeMovement::ViewHalfWidth(), 2.8125f);
    Transform& head = Part(0)->transform();
    head.SetPosition({4.0f, head.position().y, 0.0f});
    runner->RunFrames(1);
    EXPECT_NEAR(head.position().x, 2.5425f, 1e-3f);
    head.SetPosition({-4.0f, head.position().y, 0.0f});
    runner->RunFrames(1);
    EXPECT_NEAR(head.position().x, -2.5425f, 1e-3f);
}

TEST_F(SnakeScene, PartsClimbAndCloseUpBehindTheHead) {
    Build();
    PlayToGame();
    const float startY = PartY(0);
    runner->RunFor(1.0);
    const float speed = snake().speed;
    EXPECT_NEAR(PartY(0) - startY, speed * 1.0f, speed * 0.1f);
    for (size_t i = 1; i < snake().BodyParts.size(); ++i) {
        const float gap = PartY(i - 1) - PartY(i);
        EXPECT_GT(gap, 0.1f) << i;
        // Parts start 0.4 apart, so a gap below that shows that they have closed up, and the lower
        // bound shows that they do not bunch together.
        EXPECT_LT(gap, 0.4f) << i;
    }
}

TEST_F(SnakeScene, CameraHeadsForTheHeadAQuarterViewAboveCentre) {
    Build();
    runner->RunFor(0.25);
    CameraMovement& follow = *game.cameraMovement;
    EXPECT_EQ(follow.initialCameraPos, scene::kCameraStart);
    // The follow rule aims a quarter of the view below the head, from wherever the camera started.
    EXPECT_EQ(follow.FollowTarget(10.0f), (scene::kCameraStart + Vector3{0.0f, 8.75f, 0.0f}));

    Part(0)->transform().SetPosition({0.0f, 10.0f, 0.0f});
    Transform& camera = game.camera->transform();
    // Saved before the frame runs, because one frame moves the camera 0.05 of the way from here to
    // the follow target.
    const Vector3 before = camera.position();
    runner->RunFrames(1);
    const Vector3 expected = SlerpVector(before, follow.FollowTarget(10.0f), 0.05f);
    EXPECT_NEAR(camera.position().y, expected.y, 1e-4f);
    EXPECT_NEAR(camera.position().z, expected.z, 1e-4f);
    // Guards against a camera and target that both stay put, which would satisfy the comparisons
    // above as well.
    EXPECT_GT(camera.position().y, before.y);
}

TEST(SlerpVector, TurnsTheDirectionAndBlendsTheLength) {
    const Vector3 from{0.0f, 0.0f, -10.0f};
    const Vector3 to{0.0f, 8.75f, -10.0f};
    const Vector3 half = SlerpVector(from, to, 0.5f);
    // The angle is measured from the -z axis, about 41.2 degrees for the end vector, so halfway is
    // about 20.6. The length goes from 10 to about 13.29, so halfway is about 11.64; a straight
    // blend would give about 23.6 degrees and 10.9.
    const float angleTo = std::atan2(8.75f, 10.0f);
    EXPECT_NEAR(std::atan2(half.y, -half.z), angleTo / 2.0f, 1e-4f);
    EXPECT_NEAR(half.Magnitude(), (10.0f + to.Magnitude()) / 2.0f, 1e-4f);
    const Vector3 end = SlerpVector(from, to, 1.0f);
    EXPECT_NEAR(end.y, 8.75f, 1e-4f);
    EXPECT_NEAR(end.z, -10.0f, 1e-4f);
}

// The size is in pixels, while the expected rectangle is in fractions of the screen.
struct FitCase {
    int width;
    int height;
    Rect expected;
};

TEST(CameraResolution, FitsANineBySixteenPictureWithBarsOnTheLongSides) {
    // On 1080x2160 the picture is 1080 * 16 / 9 = 1920 high, or 0.8889 of the screen, and the rest
    // is split into two bars of 0.0556. On 1536x2048 it is 1152 wide, which is 0.75 with bars of
    // 0.125. The last screen already has the right shape.
    const FitCase cases[] = {
        {1080, 2160, {0.0f, 0.0556f, 1.0f, 0.8889f}},
        {1536, 2048, {0.125f, 0.0f, 0.75f, 1.0f}},
        {1080, 1920, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        // A new scene and camera for each case, so no rectangle carries over from the one before.
        Scene scene;
        Camera* camera = scene.CreateGameObject("cam")->AddComponent<Camera>();
        CameraResolution::Fit(*camera, c.width, c.height);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_NEAR(camera->rect.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(camera->rect.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(camera->rect.width, c.expected.width, 1e-4f);
        EXPECT_NEAR(camera->rect.height, c.expected.height, 1e-4f);
    }
}

TEST_F(SnakeScene, TallScreenGetsBarsWhenTheSceneLoads) {
    Build({}, 1080, 2160);
    EXPECT_NEAR(game.camera->rect.height, 0.8889f, 1e-4f);
    EXPECT_NEAR(game.camera->aspect(), 0.5625f, 1e-3f);
}

} // namespace
} // namespace tv
