/*
 * Checks how a Camera maps between screen pixels, its viewport and the world, and which camera
 * counts as the main one. The screen size is global state, so the fixture sets it before each test
 * and restores it afterwards. FitTo916 shrinks the camera's rect to a 9:16 area, and the
 * conversions must then work from that area and not from the full screen.
 */
#include "platform/render/Camera.h"

#include "platform/core/Scene.h"
#include "platform/render/Screen.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetResolution(1080, 1920); }
    void TearDown() override { Screen::SetResolution(1080, 1920); }

    // The letterbox rule the game applies at load: keep a 9:16 view inside any screen.
    static void FitTo916(Camera& cam) {
        // The screen's aspect relative to 9 / 16 = 0.5625. For 1080x2160 it is 0.5 / 0.5625 =
        // 0.8889, a screen too tall; for 1536x2048 it is 0.75 / 0.5625 = 1.3333, too wide.
        float s = (static_cast<float>(Screen::width()) / static_cast<float>(Screen::height())) / 0.5625f;
        // Writes only one size and one offset, so the rect must still cover the full screen when
        // this is called. A tall screen gets equal bars above and below, (1 - 0.8889) / 2 = 0.0556
        // each; a wide one gets them left and right. At exactly 9:16 the second branch leaves the
        // full rect.
        if (s < 1.0f) {
            cam.rect.height = s;
            cam.rect.y = (1.0f - s) / 2.0f;
        } else {
            cam.rect.width = 1.0f / s;
            cam.rect.x = (1.0f - 1.0f / s) / 2.0f;
        }
    }

    Scene scene;
};

TEST_F(CameraTest, LetterboxedViewportKeepsTheDesignAspect) {
    struct Case {
        int w, h;
        Rect viewport;
    };
    const Case cases[] = {
        {1080, 2160, {0.0f, 0.0556f, 1.0f, 0.8889f}},
        {1536, 2048, {0.125f, 0.0f, 0.75f, 1.0f}},
        {1080, 1920, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen::SetResolution(c.w, c.h);
        Camera* cam = scene.CreateGameObject("Main Camera")->AddComponent<Camera>();
        FitTo916(*cam);
        EXPECT_NEAR(cam->rect.x, c.viewport.x, 1e-3f);
        EXPECT_NEAR(cam->rect.y, c.viewport.y, 1e-3f);
        EXPECT_NEAR(cam->rect.width, c.viewport.width, 1e-3f);
        EXPECT_NEAR(cam->rect.height, c.viewport.height, 1e-3f);
        EXPECT_NEAR(cam->aspect(), 0.5625f, 1e-4f);
        // Removes the camera at once, so the next case starts without it.
        scene.DestroyImmediate(cam->gameObject());
    }
}

TEST_F(CameraTest, ScreenAndWorldPointsRoundTripThroughTheViewport) {
    Screen::SetResolution(1080, 2160);
    GameObject* go = scene.CreateGameObject("Main Camera");
    go->transform().SetPosition({2.0f, 10.0f, -10.0f});
    Camera* cam = go->AddComponent<Camera>();
    FitTo916(*cam);
    // The visible part is 2160 * 0.8889 = 1920 pixels high and starts at y = 120.
    Rect px = cam->pixelRect();
    EXPECT_NEAR(px.height, 1920.0f, 0.5f);

    // The centre of the viewport is the camera's x, y; its top edge is orthographicSize above.
    Vector3 centre = cam->ScreenToWorldPoint({540.0f, px.y + px.height / 2.0f, 10.0f});
    EXPECT_NEAR(centre.x, 2.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 10.0f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-4f);
    Vector3 topRight = cam->ScreenToWorldPoint({1080.0f, px.yMax(), 10.0f});
    // The top edge is 5 above the camera's y of 10, and half the width is 5 * 0.5625 = 2.8125.
    EXPECT_NEAR(topRight.y, 15.0f, 1e-3f);
    EXPECT_NEAR(topRight.x, 2.0f + 5.0f * 0.5625f, 1e-3f);

    // The first point lies below the view and the second to its left, so the conversions must not
    // clamp to the viewport.
    for (Vector3 world :
         {Vector3{0.0f, 0.0f, 0.0f}, Vector3{-1.5f, 13.25f, 0.0f}, Vector3{4.0f, 6.0f, 0.0f}}) {
        Vector3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world));
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
    }
    EXPECT_NEAR(cam->WorldToViewportPoint({2.0f, 5.0f, 0.0f}).y, 0.0f, 1e-5f);
}

TEST_F(CameraTest, MainIsTheTaggedLiveCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // With no tagged camera present, an untagged one is used instead of null.
    Camera* other = scene.CreateGameObject("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), other);
    GameObject* go = scene.CreateGameObject("Main Camera");
    go->SetTag("MainCamera");
    Camera* main = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    // A camera on an inactive object no longer counts, even with the tag.
    go->SetActive(false);
    EXPECT_EQ(Camera::main(), other);
}

} // namespace
} // namespace tv
