/*
 * Checks the grid layout and the scroll view built on top of it. The first test compares cell
 * positions with worked offsets. The others drag a masked view over a grid of buttons and watch
 * the content's anchored position, which also shows how far it has scrolled. Layout, dragging and
 * inertia all advance with frames, so each test ticks the scene before it checks.
 */
#include "UITestScene.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/ScrollRect.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using ScrollGridTest = UITestScene;

TEST_F(ScrollGridTest, GridPlacesActiveChildrenInRowsAndSizesItsNode) {
    RectTransform* content = Node("Contents", {0, 0}, {0, 0});
    content->SetPivot({0, 1});
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 80};
    grid->spacing = {10, 20};
    grid->padding.left = 5;
    grid->padding.top = 7;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 8; ++i) {
        cells.push_back(Node(("CPButton" + std::to_string(i)).c_str(), {}, {10, 10}, &content->transform()));
    }
    cells[1]->gameObject()->SetActive(false); // hidden cells leave no gap
    Frame();

    // Seven active cells in three columns make three rows: 325 wide and 287 high, with padding on
    // the left and top only.
    EXPECT_FLOAT_EQ(content->rect().width, 5 + 3 * 100 + 2 * 10);
    EXPECT_FLOAT_EQ(content->rect().height, 7 + 3 * 80 + 2 * 20);
    struct Case {
        int cell;
        float left, top; // offsets of the cell's upper left corner from the content's
    };
    // The rows hold cells 0 2 3, then 4 5 6, then 7. Cell 2 therefore takes the second column at 5
    // + 100 + 10 = 115, and cell 4 starts the second row at 7 + 80 + 20 = 107.
    const Case cases[] = {{0, 5, 7}, {2, 115, 7}, {3, 225, 7}, {4, 5, 107}, {7, 5, 207}};
    Rect box = content->canvasRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Rect r = cells[static_cast<size_t>(c.cell)]->canvasRect();
        EXPECT_NEAR(r.x - box.x, c.left, 1e-3f);
        // The y axis points up, so the distance from the top is measured between the upper edges.
        EXPECT_NEAR(box.yMax() - r.yMax(), c.top, 1e-3f);
        EXPECT_NEAR(r.width, 100, 1e-3f);
        EXPECT_NEAR(r.height, 80, 1e-3f);
    }

    // Switched off, the grid leaves the children where they are.
    grid->SetEnabled(false);
    cells[1]->gameObject()->SetActive(true);
    Frame();
    // Had the grid still run, the returning cell 1 would have pushed this one to 225.
    EXPECT_NEAR(cells[2]->canvasRect().x - box.x, 115, 1e-3f);
}

class ScrollViewTest : public UITestScene {
protected:
    void SetUp() override {
        UITestScene::SetUp();
        // A 300 x 300 view at the screen's centre over a column of 10 rows of 100 units.
        Image* view = Panel("Scroll View", {0, 0}, {300, 300});
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->horizontal = false;
        scroll->inertia = false;
        content = Node("Content", {}, {0, 0}, &view->transform());
        // Anchored to the view's top edge with the pivot at the content's top, so an anchored y of
        // 0 shows the first row and a larger y moves the content up by that much.
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {300, 100};
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 1;
        for (int i = 0; i < 10; ++i) {
            // The 1 x 1 size does not matter, since the grid gives each row its cell size.
            MakeButton(("Row" + std::to_string(i)).c_str(), {}, {1, 1}, &clicks[i], &content->transform());
        }
        scroll->SetContent(content);
        Frame();
    }
    // Presses, moves in equal steps with a frame after each, and releases at the end point. A dy
    // of 250 in 5 steps moves 50 units per frame.
    void DragBy(Vector2 from, float dy, int steps) {
        Down(from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Move({from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(steps)});
            Frame();
        }
        Up({from.x, from.y + dy});
        Frame();
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    int clicks[10] = {};
};

TEST_F(ScrollViewTest, DraggingScrollsWithClampingAndCancelsTheClick) {
    EXPECT_FLOAT_EQ(content->rect().height, 1000);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-4f); // at the top
    // The view's lower edge is at 960 - 150 = 810, so y 800 is just below it.
    EXPECT_EQ(ui().ControlAt({540, 960 - 160}), nullptr);           // row 3 lies outside the view: masked

    DragBy({540, 960}, 250, 5);
    EXPECT_NEAR(content->anchoredPosition().y, 250, 1e-3f);
    for (int c : clicks) {
        EXPECT_EQ(c, 0); // the drag began on a row but never clicks it
    }
    // Row 4 (400..500 from the top) now sits at the view's centre.
    Tap({540, 960});
    EXPECT_EQ(clicks[4], 1);

    DragBy({540, 960}, 2000, 4); // far past the end: clamped at the bottom
    // The furthest scroll is content height less view height, 1000 - 300 = 700.
    EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    DragBy({540, 960}, 5, 1); // under the threshold: a click, not a drag
    // The view's centre is 150 below its top, and 700 + 150 = 850 falls in row 8.
    EXPECT_EQ(clicks[8], 1);
    EXPECT_NEAR(content->anchoredPosition().y, 700, 1e-3f);

    scroll->SetVerticalNormalizedPosition(0.5f);
    // The normalized position runs from 1 at the top to 0 at the bottom, so 0.5 is half of 700.
    EXPECT_NEAR(content->anchoredPosition().y, 350, 1e-3f);
}

TEST_F(ScrollViewTest, InertiaCarriesTheContentOnAndSlowsDown) {
    scroll->inertia = true;
    DragBy({540, 900}, 200, 4);
    float released = content->anchoredPosition().y;
    EXPECT_GT(scroll->velocity().y, 0.0f);
    Frame();
    float next = content->anchoredPosition().y;
    EXPECT_GT(next, released);
    // The cap of 600 frames, ten seconds, keeps the loop finite. The speed has to reach exactly
    // zero, not just become small.
    for (int i = 0; i < 600 && scroll->velocity().y != 0.0f; ++i) {
        Frame();
    }
    EXPECT_EQ(scroll->velocity().y, 0.0f);
    EXPECT_LE(content->anchoredPosition().y, 700.0f + 1e-3f);
    float rest = content->anchoredPosition().y;
    Frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, rest);
}

} // namespace
} // namespace tv
