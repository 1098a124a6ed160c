/*
 * Arranges a node's active children in equal cells. LayoutNow counts the cells, derives columns
 * and rows from the constraint, resizes the node if asked, then places the cells. Counting and
 * placing share ForEachCell, so both see the same children in the same order. OnLive registers the
 * grid with the UI system and lays it out at once.
 */
#include "platform/ui/GridLayoutGroup.h"

#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {
// Inactive children and those without a RectTransform take up no cell, so the ones after them
// close the gap.
template <class F>
void ForEachCell(const Transform& t, F f) {
    for (Transform* child : t.children()) {
        GameObject* o = child->gameObject();
        if (!o->activeSelf()) {
            continue;
        }
        if (auto* rt = o->GetComponent<RectTransform>()) {
            f(*rt);
        }
    }
}
} // namespace

void GridLayoutGroup::LayoutNow() {
    RectTransform* self = gameObject() ? RectTransform::Ensure(*gameObject()) : nullptr;
    if (!self) {
        return;
    }
    int count = 0;
    ForEachCell(transform(), [&](RectTransform&) { ++count; });

    float stepX = cellSize.x + spacing.x;
    float stepY = cellSize.y + spacing.y;
    int cols = 1;
    int rows = 1;
    // At least 1, because it is used as a divisor below.
    int fixed = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cols = fixed;
        // Integer division rounded up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = std::max(1, (count + cols - 1) / cols);
    } else if (constraint == Constraint::FixedRowCount) {
        rows = fixed;
        cols = std::max(1, (count + rows - 1) / rows);
    } else {
        float width = self->rect().width - padding.left - padding.right;
        // The last column needs no spacing after it, so one spacing is added to the width. With
        // 100-wide cells and spacing 10, a width of 320 gives 330 / 110 = 3 columns; the 0.001
        // keeps rounding error from making that 2.
        cols = stepX > 0.0f ? static_cast<int>(std::floor((width + spacing.x + 0.001f) / stepX)) : count;
        // The inner max keeps the upper bound from falling below 1 when the grid is empty.
        cols = std::clamp(cols, 1, std::max(1, count));
        rows = std::max(1, (count + cols - 1) / cols);
    }
    columns_ = cols;

    if (fitContent) {
        float height = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                       static_cast<float>(rows - 1) * spacing.y;
        if (constraint != Constraint::Flexible) {
            float width = padding.left + padding.right + static_cast<float>(cols) * cellSize.x +
                          static_cast<float>(cols - 1) * spacing.x;
            // Differences within 0.001 are ignored, so a repeated layout does not keep resizing
            // the node.
            if (std::fabs(self->rect().width - width) > 1e-3f) {
                self->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, width);
            }
        }
        // An empty grid keeps its current height.
        if (count > 0 && std::fabs(self->rect().height - height) > 1e-3f) {
            self->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, height);
        }
    }

    int index = 0;
    ForEachCell(transform(), [&](RectTransform& cell) {
        int col = index % cols;
        int row = index / cols;
        ++index;
        if (cell.anchorMin() != Vector2{0.0f, 1.0f} || cell.anchorMax() != Vector2{0.0f, 1.0f}) {
            cell.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        }
        cell.SetSizeDelta(cellSize);
        Vector2 pivot = cell.pivot();
        float x = padding.left + static_cast<float>(col) * stepX;
        float y = padding.top + static_cast<float>(row) * stepY;
        // Converts the cell's upper left corner to its pivot point, with y negative because it
        // runs down from the top. For index 4 in 3 columns of 100-unit cells with spacing 10, no
        // padding and a centred pivot, column 1 and row 1 give (160, -160).
        cell.SetAnchoredPosition({x + cellSize.x * pivot.x, -y - cellSize.y * (1.0f - pivot.y)});
    });
}

void GridLayoutGroup::OnLive() {
    RectTransform::Ensure(*gameObject());
    gameObject()->scene().GetSystem<UISystem>().AddGrid(this);
    LayoutNow();
}

void GridLayoutGroup::OnUnlive() {
    if (system_) {
        system_->RemoveGrid(this);
    }
}

} // namespace tv
