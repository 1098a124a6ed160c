// Lays the children of a node out in a grid of equal cells.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace tv {

class UISystem;

// Places the active children that have a RectTransform in order, left to right and then top to
// bottom from the upper left corner, each anchored at the upper left of this node and sized to
// cellSize. The number of columns is constraintCount with FixedColumnCount, follows from the row count
// with FixedRowCount, and from the node's width with Flexible. With fitContent the node is sized to
// hold the grid: both axes under a fixed constraint, the height alone under Flexible. The UI system
// lays out every live grid each frame; LayoutNow does it at once.
class GridLayoutGroup : public Component {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    Vector2 cellSize{100.0f, 100.0f};
    Vector2 spacing{};
    Padding padding;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;
    bool fitContent = true;

    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup& other)
        : Component(other), cellSize(other.cellSize), spacing(other.spacing), padding(other.padding),
          constraint(other.constraint), constraintCount(other.constraintCount), fitContent(other.fitContent) {
    }

    void LayoutNow();
    // Columns of the last layout.
    int columns() const { return columns_; }

protected:
    void OnLive() override;
    void OnUnlive() override;

private:
    friend class UISystem;
    UISystem* system_ = nullptr;
    int columns_ = 1;
};

} // namespace tv
