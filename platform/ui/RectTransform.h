// The rectangle of a UI node: anchors in its parent's rectangle, a pivot, a size and a position.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace tv {

class Graphic;
class CanvasGroup;
class RectMask2D;

// UI coordinates:
// - a node's local units are its parent's units; a root canvas measures the screen in canvas units
//   (see Canvas) and places itself so that world coordinates under it are screen pixels, origin
//   bottom left;
// - rect() is the node's rectangle in its own local space, relative to its pivot;
// - anchorMin and anchorMax are fractions of the parent's rectangle (0,0 bottom left, 1,1 top right);
//   sizeDelta is the size beyond the span between the anchors; pivot is the fraction of the node's own
//   rectangle that sits at its position;
// - anchoredPosition is the pivot's offset from the anchor reference point, the point between the
//   anchors weighted by the pivot.
// The object's Transform stays the truth for position, rotation and scale, so code may move a node by
// its transform; anchoredPosition is read from and written to the transform's local position. Changing
// a node's anchors, pivot or size keeps the anchored positions of the node and everything under it,
// so children anchored to an edge follow that edge.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    RectTransform(const RectTransform& other);

    // The object's RectTransform, added when it has none.
    static RectTransform* Ensure(GameObject& object);

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Sets sizeDelta so the rectangle has this size along the axis under the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    // The parent's rectangle in the parent's local space; empty at the origin for a node without one.
    Rect parentRect() const;
    // World corners: bottom left, top left, top right, bottom right. Under a root canvas these are
    // screen pixels.
    void GetWorldCorners(Vector3 corners[4]) const;
    // The bounding box of the world corners: screen pixels under a root canvas.
    Rect screenRect() const;
    // The rectangle in the root canvas's units, origin at the canvas's bottom left.
    Rect canvasRect() const;
    // Whether a screen point lies inside the rectangle, rotation and scale included.
    bool ContainsScreenPoint(Vector2 screen) const;
    // The world point at the rectangle's centre.
    Vector3 worldCenter() const;

    // Sibling UI components that are live now, set by those components.
    Graphic* graphic() const { return graphic_; }
    CanvasGroup* canvasGroup() const { return group_; }
    RectMask2D* mask() const { return mask_; }

private:
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask2D;
    template <class F>
    void ChangeKeepingPositions(F change);
    Vector2 AnchorReference() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Graphic* graphic_ = nullptr;
    CanvasGroup* group_ = nullptr;
    RectMask2D* mask_ = nullptr;
};

} // namespace tv
