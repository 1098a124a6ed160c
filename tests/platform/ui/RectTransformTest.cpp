/*
 * Checks how anchors, pivots, sizes and scales turn into rectangles in canvas units and in screen
 * pixels, and what the UI hands over for drawing. Nodes are built under the fixture's canvas, and
 * y grows upwards in both spaces. Tests that change the resolution run a frame before they look at
 * the results.
 */
#include "UITestScene.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using RectTransformTest = UITestScene;

// Compares with a tolerance, since scaling by a fraction such as 1080 / 2340 leaves rounding
// errors.
void ExpectRect(Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

TEST_F(RectTransformTest, AnchorsAndPivotResolveInCanvasUnitsAndPixels) {
    // A 1080 x 2340 phone: the canvas matches the height, 1920 units tall and about 886 wide.
    Screen::SetResolution(1080, 2340);
    Frame();
    // The scale is 1.21875 pixels per unit, which makes the canvas 1080 / 1.21875, about 886.15
    // units wide.
    const float s = 2340.0f / 1920.0f;
    const float canvasW = 1080.0f / s;
    EXPECT_NEAR(canvas->scaleFactor(), s, 1e-5f);
    ExpectRect(canvasObject->GetComponent<RectTransform>()->canvasRect(), {0, 0, canvasW, 1920});

    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect canvasRect;
    };
    // In the stretched case the size is relative to the parent: 1920 - 100 = 1820 high, centred at
    // 960 + 10 = 970, so the bottom edge is at 970 - 910 = 60. With equal anchors, as in the first
    // two cases, sizeDelta is the size itself.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {canvasW / 2 - 100, 910, 200, 100}},
        {"top left corner, pivot top left",
         {0, 1},
         {0, 1},
         {0, 1},
         {300, 120},
         {20, -40},
         {20, 1920 - 40 - 120, 300, 120}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -100},
         {0, 10},
         {20, 60, canvasW - 40, 1820}},
        {"bottom bar, pivot bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 30}, {0, 30, canvasW, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* rt = Node(c.what, {}, {});
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.sizeDelta);
        // Set last, so the expected rectangle depends on this value against the final anchors,
        // pivot and size.
        rt->SetAnchoredPosition(c.anchoredPosition);
        ExpectRect(rt->canvasRect(), c.canvasRect);
        Rect r = c.canvasRect;
        ExpectRect(rt->screenRect(), {r.x * s, r.y * s, r.width * s, r.height * s});
        EXPECT_NEAR(rt->anchoredPosition().x, c.anchoredPosition.x, 1e-3f);
        EXPECT_NEAR(rt->anchoredPosition().y, c.anchoredPosition.y, 1e-3f);
    }
}

TEST_F(RectTransformTest, EdgeAnchoredChildrenFollowTheirParentAndTransformMovesShow) {
    RectTransform* panel = Node("panel", {0, 0}, {400, 400});
    RectTransform* badge = Node("badge", {}, {50, 50}, &panel->transform());
    badge->SetAnchors({1, 1}, {1, 1});
    badge->SetAnchoredPosition({-10, -10});
    // The panel's top right corner is at 740, 1160. The badge's centre is 10 in from it at 730,
    // 1150, and half its size less gives 705, 1125.
    ExpectRect(badge->canvasRect(), {540 + 200 - 10 - 25, 960 + 200 - 10 - 25, 50, 50});

    // The parent grows: the badge keeps its anchored position, so it stays in the top right corner.
    panel->SetSizeDelta({600, 800});
    EXPECT_NEAR(badge->anchoredPosition().x, -10.0f, 1e-3f);
    ExpectRect(badge->canvasRect(), {540 + 300 - 10 - 25, 960 + 400 - 10 - 25, 50, 50});

    // A screen of another size refits the canvas and keeps every anchored position.
    Screen::SetResolution(540, 960);
    Frame();
    ExpectRect(badge->canvasRect(), {540 + 300 - 10 - 25, 960 + 400 - 10 - 25, 50, 50});
    // The canvas is now at half scale, so 805, 1325 in units becomes 402.5, 662.5 in pixels.
    ExpectRect(badge->screenRect(), {402.5f, 662.5f, 25, 25});

    // Moving and scaling through the transform is what the rectangle shows.
    panel->transform().SetLocalPosition({100, 0, 0});
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_NEAR(panel->anchoredPosition().x, 100.0f, 1e-3f);
    // The scale works about the centred pivot: 600 x 800 shrinks to 300 x 400 around 640, 960.
    ExpectRect(panel->canvasRect(), {540 + 100 - 150, 960 - 200, 300, 400});
    // The panel's right edge is at 790 units, or 395 pixels. The first point is at 390, just
    // inside, and the second at 400, just outside.
    EXPECT_TRUE(panel->ContainsScreenPoint({(540 + 100 + 140) * 0.5f, 480}));
    EXPECT_FALSE(panel->ContainsScreenPoint({(540 + 100 + 160) * 0.5f, 480}));
}

TEST_F(RectTransformTest, DrawListCarriesGroupAlphaTintAndOrder) {
    Image* back = Panel("back", {0, 0}, {600, 600});
    back->color = Color(1, 0, 0, 0.5f);
    auto* outer = back->gameObject()->AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    RectTransform* inner = Node("inner", {}, {300, 300}, &back->transform());
    inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Button* b = MakeButton("ok", {}, {100, 100}, nullptr, &inner->transform());
    b->interactable = false;
    Panel("front", {0, 0}, {10, 10});

    std::vector<UIDrawItem> items;
    ui().CollectDrawList(items);
    // The inner node has no graphic and adds no item. A parent comes before its children, and the
    // whole subtree before the next sibling.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].graphic, back);
    // The image's own alpha of 0.5 times the group on the same object, 0.5.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.25f);
    EXPECT_EQ(items[1].graphic->gameObject()->name(), "ok");
    EXPECT_FLOAT_EQ(items[1].color.a, 0.5f * 0.25f); // disabled tint alpha, times both groups
    EXPECT_FLOAT_EQ(items[1].color.r, b->disabledColor.r);
    EXPECT_FLOAT_EQ(items[1].corners[0].x, 490.0f);
    EXPECT_EQ(items[2].graphic->gameObject()->name(), "front");
}

} // namespace
} // namespace tv
