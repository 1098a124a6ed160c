// A scroll view: content dragged inside a viewport, with clamping and inertia.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/UIEvent.h"

namespace tv {

class RectTransform;
class UISystem;

// Dragging anywhere over the view (its graphics, or the content's) moves the content along the enabled
// axes by the pointer's movement. Clamped keeps the content covering the viewport, or pinned at its
// pivot's side when it is smaller; Unrestricted lets it go anywhere. On release the content keeps its
// speed and slows by decelerationRate per second when inertia is on. The view advances on unscaled time.
// Normalized positions run from 0 (left, bottom) to 1 (right, top).
class ScrollRect : public Component {
public:
    enum class MovementType { Unrestricted, Clamped };

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;
    UIEvent<Vector2> onValueChanged;

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    RectTransform* content() const;
    void SetContent(RectTransform* content);
    // The visible area: the one set, or else the scroll view's own rectangle.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport);

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);

    // Pointer steps, driven by the UI system; screen pixels.
    void BeginDrag(Vector2 screen);
    void Drag(Vector2 screen);
    void EndDrag();
    // One frame of clamping, inertia and speed tracking.
    void Tick(float unscaledDt);

    // An axis-aligned box in the content's parent space.
    struct Bounds {
        Vector2 min;
        Vector2 max;
    };

protected:
    void OnLive() override;
    void OnUnlive() override;

private:
    friend class UISystem;
    // View and content bounds in the content's parent space; content grown to the view when smaller.
    bool ComputeBounds(Bounds& view, Bounds& content) const;
    Vector2 ClampOffset(const Bounds& view, const Bounds& content, Vector2 delta) const;
    Vector2 ParentPoint(Vector2 screen) const;
    void MoveContentTo(Vector2 localPosition);
    void SetAxisNormalized(int axis, float value);

    RectTransform* content_ = nullptr;
    ObjectId contentObject_{};
    RectTransform* viewport_ = nullptr;
    ObjectId viewportObject_{};
    UISystem* system_ = nullptr;
    Vector2 velocity_{};
    Vector2 dragStartPointer_{};
    Vector2 dragStartContent_{};
    Vector2 previousPosition_{};
    bool dragging_ = false;
};

} // namespace tv
