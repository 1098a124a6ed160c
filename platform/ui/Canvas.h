// The root of a UI tree drawn over the screen.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace tv {

class UISystem;

// A screen-space canvas. Its content is laid out in canvas units for a reference resolution of
// 1080 x 1920 portrait and scaled to the screen by matching the height: one canvas unit is
// Screen::height() / 1920 pixels, so the canvas is always 1920 units tall and as wide as the screen's
// aspect makes it (a 1080 x 2340 phone gives a canvas of about 886 x 1920 units). matchWidthOrHeight
// blends towards matching the width (0) on a log scale.
//
// A canvas at the top of its UI tree (no Canvas above it) places its object at the screen's centre
// with the scale factor as its scale, so world coordinates under it are screen pixels; its parent,
// if any, must be unscaled. Canvases draw and take presses in ascending sortingOrder, ties by their
// place in the hierarchy. A canvas inside another one is laid out as a plain node of the outer one.
class Canvas : public Component {
public:
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 1.0f;

    Canvas() = default;
    Canvas(const Canvas& other);

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // Pixels per canvas unit for the current screen.
    float scaleFactor() const;
    // True when no Canvas sits above this one.
    bool isRootCanvas() const;
    // The top canvas of the tree the object is in, or none.
    static Canvas* RootOf(const GameObject& object);

    // Fits a root canvas to the current screen now; the UI system also does this each frame.
    void Refresh();

protected:
    void OnLive() override;
    void OnUnlive() override;

private:
    friend class UISystem;
    UISystem* system_ = nullptr;
    int sortingOrder_ = 0;
    int fittedWidth_ = -1;
    int fittedHeight_ = -1;
    float fittedMatch_ = -1.0f;
    Vector2 fittedReference_{};
};

} // namespace tv
