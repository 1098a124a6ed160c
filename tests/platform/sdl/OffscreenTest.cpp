#include "platform/sdl/Offscreen.h"

#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/sdl/SdlScreenCapture.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tv::sdl {
namespace {

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr Color kBar = Color::Hex(0x102030);
constexpr Color kSky = Color::Hex(0x80C0FF);

uint32_t Packed(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
    return (b(c.r) << 24) | (b(c.g) << 16) | (b(c.b) << 8) | 0xFF;
}

// A scene with a camera of half-height 5 at the origin, and the offscreen renderer over its own
// small recipe book.
class OffscreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SpriteRecipe red;
        red.name = "red_square";
        red.width = red.height = 32;
        red.pixelsPerUnit = 32;
        red.RoundRect({16, 16}, {32, 32}, 0, Color::Hex(0xFF0000));
        book_.Add(red);
        SpriteRecipe green;
        green.name = "green_panel";
        green.width = green.height = 32;
        green.RoundRect({16, 16}, {32, 32}, 8, Color::Hex(0x00FF00));
        for (float& s : green.slice) {
            s = 10;
        }
        book_.Add(green);
        scene_ = std::make_unique<Scene>();
        GameObject* cam = scene_->CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        camera_ = cam->AddComponent<Camera>();
        camera_->backgroundColor = kSky;
    }
    void TearDown() override { scene_.reset(); }

    std::unique_ptr<OffscreenRenderer> Renderer(int w, int h) {
        SceneRendererDef def;
        def.book = &book_;
        def.barColor = kBar;
        return std::make_unique<OffscreenRenderer>(w, h, def);
    }

    SpriteRenderer* Sprite(const char* name, Vector3 at, Vector2 size) {
        GameObject* o = scene_->CreateGameObject(name);
        o->transform().SetPosition(at);
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = "red_square";
        s->size = size;
        return s;
    }

    RecipeBook book_;
    std::unique_ptr<Scene> scene_;
    Camera* camera_ = nullptr;
};

TEST_F(OffscreenFixture, ASpriteAtTheCameraPaintsTheCentre) {
    auto out = Renderer(90, 160);
    ASSERT_TRUE(out->ok());
    Sprite("red", {0, 0, 0}, {1, 1});
    out->Draw(*scene_);
    EXPECT_EQ(out->Pixel(45, 80), kRed);
    // One unit is 16 pixels here (160 pixels show 10 units): the square spans 8 pixels each way.
    EXPECT_EQ(out->Pixel(45 + 6, 80 - 6), kRed);
    EXPECT_EQ(out->Pixel(45 + 10, 80), Packed(kSky));
    EXPECT_EQ(out->renderer().stats().sprites, 1);
}

TEST_F(OffscreenFixture, WorldUpIsScreenUpAndOrderDecidesOverlap) {
    auto out = Renderer(90, 160);
    SpriteRenderer* high = Sprite("high", {0, 3, 0}, {1, 1});
    SpriteRenderer* cover = Sprite("cover", {0, 3, 0}, {1, 1});
    cover->color = Color::Hex(0x0000FF);
    cover->SetSortingOrder(-1); // behind the red one
    (void)high;
    out->Draw(*scene_);
    // y = 3 is 48 pixels above the centre, so 32 rows from the top.
    EXPECT_EQ(out->Pixel(45, 32), kRed);
    EXPECT_EQ(out->Pixel(45, 128), Packed(kSky));
}

TEST_F(OffscreenFixture, SteadySizesGetExactPicturesAndPassingSizesDoNot) {
    auto out = Renderer(180, 320);                                // 32 pixels a unit
    SpriteRenderer* steady = Sprite("steady", {0, 0, 0}, {2, 2}); // 64 x 64 pixels
    SpriteRenderer* growing = Sprite("growing", {0, 3, 0}, {2, 2});
    TextureCache& cache = out->renderer().textures();
    for (int frame = 0; frame < 6; ++frame) {
        growing->size = {2.0f + 0.1f * static_cast<float>(frame), 2.0f + 0.1f * static_cast<float>(frame)};
        out->Draw(*scene_);
    }
    // The steady sprite is now copied from its own 64 x 64 picture; the growing one never settled.
    const CachedSprite exact = cache.GetExact("red_square", 64, 64);
    ASSERT_NE(exact.texture, nullptr);
    EXPECT_EQ(exact.width, 64);
    EXPECT_TRUE(exact.opaque);
    EXPECT_EQ(cache.exactCount(), 1u);
    EXPECT_EQ(out->Pixel(90, 160), kRed);
    EXPECT_EQ(out->Pixel(90 + 31, 160 - 31), kRed);
    EXPECT_EQ(out->Pixel(90 + 34, 160), Packed(kSky));
    // A steady tint is painted into its own picture, with the same colour on screen.
    steady->color = Color(0.5f, 1.0f, 1.0f, 1.0f);
    for (int frame = 0; frame <= TextureCache::kFramesBeforeExact; ++frame) {
        out->Draw(*scene_);
    }
    EXPECT_TRUE(cache.GetExact("red_square", 64, 64, steady->color).tinted);
    EXPECT_EQ(out->Pixel(90, 160), 0x800000FFu);
    // An opaque picture with a see-through tint still blends with what is behind it.
    steady->color = Color(1.0f, 0.0f, 0.0f, 0.5f);
    out->Draw(*scene_);
    const uint32_t mixed = out->Pixel(90, 160);
    EXPECT_NE(mixed, kRed);
    EXPECT_NE(mixed, Packed(kSky));
    // A size no longer drawn is let go after a while.
    steady->gameObject()->SetActive(false);
    growing->gameObject()->SetActive(false);
    for (uint64_t i = 0; i <= TextureCache::kFramesKept; ++i) {
        out->Draw(*scene_);
    }
    EXPECT_EQ(cache.exactCount(), 0u);
}

TEST_F(OffscreenFixture, LetterboxBarsTakeTheBarColour) {
    // A square screen: the 9:16 view is centred with bars left and right.
    auto out = Renderer(160, 160);
    camera_->rect = {0.21875f, 0.0f, 0.5625f, 1.0f};
    Sprite("red", {0, 0, 0}, {1, 1});
    out->Draw(*scene_);
    EXPECT_EQ(out->Pixel(5, 80), Packed(kBar));
    EXPECT_EQ(out->Pixel(154, 80), Packed(kBar));
    EXPECT_EQ(out->Pixel(50, 10), Packed(kSky));
    EXPECT_EQ(out->Pixel(80, 80), kRed);
    // A sprite reaching past the view is cut at its edge.
    Sprite("wide", {0, -4, 0}, {20, 1});
    out->Draw(*scene_);
    EXPECT_EQ(out->Pixel(5, 150), Packed(kBar));
}

TEST_F(OffscreenFixture, CanvasImagesDrawOverTheWorldWithFillsAndSlices) {
    auto out = Renderer(108, 192); // a tenth of the reference canvas
    Sprite("red", {0, 0, 0}, {20, 20});
    GameObject* canvas = scene_->CreateGameObject("Canvas");
    RectTransform::Ensure(*canvas);
    canvas->AddComponent<Canvas>();
    GameObject* panel = scene_->CreateGameObject("Panel", &canvas->transform());
    RectTransform* rt = RectTransform::Ensure(*panel);
    rt->SetSizeDelta({600, 400}); // 60 x 40 pixels at the centre
    Image* image = panel->AddComponent<Image>();
    image->sprite = "green_panel";
    image->type = Image::Type::Filled;
    image->SetFillAmount(0.5f);
    scene_->Tick(1.0f / 60.0f);
    out->Draw(*scene_);
    // The left half of the panel is drawn, the right half shows the red world behind it.
    EXPECT_EQ(out->Pixel(40, 96), 0x00FF00FFu);
    EXPECT_EQ(out->Pixel(70, 96), kRed);
    EXPECT_EQ(out->renderer().stats().uiElements, 1);
}

TEST_F(OffscreenFixture, TextIsDrawnWithItsOutline) {
    auto out = Renderer(200, 200);
    ASSERT_TRUE(out->renderer().text().ok()) << "no font found";
    GameObject* o = scene_->CreateGameObject("Label");
    auto* label = o->AddComponent<TextLabel>();
    label->text = "88";
    label->fontSize = 4.0f;
    label->color = Color::Hex(0xFFFFFF);
    label->outlineColor = Color::Hex(0x000000);
    label->outlineWidth = 0.4f;
    out->Draw(*scene_);
    int white = 0;
    int black = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = out->Pixel(x, y);
            white += p == 0xFFFFFFFFu;
            black += p == 0x000000FFu;
        }
    }
    EXPECT_GT(white, 50);
    EXPECT_GT(black, 50);
}

TEST_F(OffscreenFixture, ScreenshotsAreWrittenAsPng) {
    Sprite("red", {0, 0, 0}, {1, 1});
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "turrevane_offscreen_test.png";
    std::filesystem::remove(path);
    SceneRendererDef def;
    def.book = &book_;
    ASSERT_TRUE(RenderSceneToPng(*scene_, 90, 160, path.string(), def));
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
    EXPECT_FALSE(RenderSceneToPng(*scene_, 90, 160, "/nonexistent-dir/x.png", def));
}

// A capture through the off-screen renderer is the whole drawn frame as 24-bit RGB from the top left;
// once detached from its renderer it has no frame and gives an empty image.
TEST_F(OffscreenFixture, AScreenCaptureReadsTheDrawnFrameAsRgb) {
    auto out = Renderer(90, 160);
    ASSERT_TRUE(out->ok());
    Sprite("red", {0, 3, 0}, {1, 1});
    out->Draw(*scene_);
    auto capture = std::make_shared<RendererScreenCapture>(out->sdlRenderer());
    Services::SetScreenCapture(capture);

    const RgbImage shot = Services::screenCapture().Capture();
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width, 90);
    EXPECT_EQ(shot.height, 160);
    ASSERT_EQ(shot.pixels.size(), size_t{90} * 160 * 3);
    // The red square sits 48 pixels above the centre, so row 32; row 128 is sky. Not flipped.
    EXPECT_EQ(shot.Pixel(45, 32), 0xFF0000u);
    EXPECT_EQ(shot.Pixel(45, 128), Packed(kSky) >> 8);
    EXPECT_EQ(shot.Pixel(0, 0), out->Pixel(0, 0) >> 8);

    capture->Detach();
    EXPECT_TRUE(Services::screenCapture().Capture().empty());
    EXPECT_TRUE(ReadRendererPixels(nullptr).empty());
    Services::SetScreenCapture(nullptr);
}

} // namespace
} // namespace tv::sdl
