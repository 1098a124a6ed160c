/*
 * Scrolls a content node under a viewport. Measuring and moving share the content's parent space:
 * ComputeBounds yields both boxes there, ClampOffset the correction that keeps the view covered,
 * and MoveContentTo writes the local position on the enabled axes. Drag places the content
 * directly, while Tick turns that movement into velocity and spends it after release. Tick also
 * announces position changes by comparing with previousPosition_, so moves made by code are
 * reported there too. Drag has no effect until BeginDrag has run.
 */
#include "platform/ui/ScrollRect.h"

#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

namespace tv {

// Copies the settings and listeners only. The copy has no content or explicit viewport until they
// are set, and starts at rest.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other), horizontal(other.horizontal), vertical(other.vertical),
      movementType(other.movementType), inertia(other.inertia), decelerationRate(other.decelerationRate),
      onValueChanged(other.onValueChanged) {}

RectTransform* ScrollRect::content() const {
    return content_ && ObjectRegistry::Alive(contentObject_) ? content_ : nullptr;
}

void ScrollRect::SetContent(RectTransform* content) {
    content_ = content;
    contentObject_ = content && content->gameObject() ? content->gameObject()->id() : ObjectId{};
    if (content) {
        // Starts the comparison at the new content's position, so the next Tick does not mistake
        // the switch for movement.
        previousPosition_ = content->transform().localPosition().xy();
    }
}

RectTransform* ScrollRect::viewport() const {
    if (viewport_ && ObjectRegistry::Alive(viewportObject_)) {
        return viewport_;
    }
    return gameObject() ? GetComponent<RectTransform>() : nullptr;
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport;
    viewportObject_ = viewport && viewport->gameObject() ? viewport->gameObject()->id() : ObjectId{};
}

namespace {
// A null space leaves the corners in world coordinates, which serves content that has no parent.
ScrollRect::Bounds BoundsOf(const RectTransform& rt, const Transform* space) {
    Vector3 corners[4];
    rt.GetWorldCorners(corners);
    Vector2 lo{1e30f, 1e30f};
    Vector2 hi{-1e30f, -1e30f};
    for (const Vector3& w : corners) {
        Vector2 p = space ? space->InverseTransformPoint(w).xy() : w.xy();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi};
}
} // namespace

bool ScrollRect::ComputeBounds(Bounds& view, Bounds& contentBounds) const {
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v) {
        return false;
    }
    // The content's localPosition is expressed in its parent's space, so differences between these
    // bounds can be added to it directly.
    const Transform* space = c->transform().parent();
    view = BoundsOf(*v, space);
    contentBounds = BoundsOf(*c, space);
    // Content smaller than the view is treated as view-sized, placed by its pivot.
    Vector2 pivot = c->pivot();
    float pivots[2] = {pivot.x, pivot.y};
    for (int axis = 0; axis < 2; ++axis) {
        float* vmin = axis == 0 ? &view.min.x : &view.min.y;
        float* vmax = axis == 0 ? &view.max.x : &view.max.y;
        float* cmin = axis == 0 ? &contentBounds.min.x : &contentBounds.min.y;
        float* cmax = axis == 0 ? &contentBounds.max.x : &contentBounds.max.y;
        float excess = (*vmax - *vmin) - (*cmax - *cmin);
        // For a view of 300, content of 100 and pivot 1, the excess of 200 all goes below the
        // minimum, which pins the content's upper edge to the view's.
        if (excess > 0.0f) {
            *cmin -= excess * pivots[axis];
            *cmax += excess * (1.0f - pivots[axis]);
        }
    }
    return true;
}

// Returns what must be added to delta to keep the view covered; a disabled axis gets no
// correction. With the view at 0..100, content at 0..300 and delta 20, minOffset is -20 and
// cancels the move. The 0.001 margin keeps rounding noise from counting as a gap.
Vector2 ScrollRect::ClampOffset(const Bounds& view, const Bounds& c, Vector2 delta) const {
    Vector2 offset{};
    if (movementType == MovementType::Unrestricted) {
        return offset;
    }
    if (horizontal) {
        float minOffset = view.min.x - (c.min.x + delta.x);
        float maxOffset = view.max.x - (c.max.x + delta.x);
        if (minOffset < -0.001f) {
            offset.x = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.x = maxOffset;
        }
    }
    if (vertical) {
        float minOffset = view.min.y - (c.min.y + delta.y);
        float maxOffset = view.max.y - (c.max.y + delta.y);
        if (minOffset < -0.001f) {
            offset.y = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.y = maxOffset;
        }
    }
    return offset;
}

Vector2 ScrollRect::ParentPoint(Vector2 screen) const {
    RectTransform* c = content();
    const Transform* space = c ? c->transform().parent() : nullptr;
    return space ? space->InverseTransformPoint({screen.x, screen.y, 0.0f}).xy() : screen;
}

void ScrollRect::MoveContentTo(Vector2 p) {
    RectTransform* c = content();
    if (!c) {
        return;
    }
    Vector3 now = c->transform().localPosition();
    Vector3 next{horizontal ? p.x : now.x, vertical ? p.y : now.y, now.z};
    if (next.x != now.x || next.y != now.y) {
        c->transform().SetLocalPosition(next);
    }
}

void ScrollRect::BeginDrag(Vector2 screen) {
    RectTransform* c = content();
    if (!c) {
        return;
    }
    dragging_ = true;
    // Grabbing the content stops any glide left from an earlier release.
    velocity_ = {};
    dragStartPointer_ = ParentPoint(screen);
    dragStartContent_ = c->transform().localPosition().xy();
}

void ScrollRect::Drag(Vector2 screen) {
    RectTransform* c = content();
    Bounds view, bounds;
    if (!dragging_ || !c || !ComputeBounds(view, bounds)) {
        return;
    }
    // Measured from the start of the drag, not from the last step. After the pointer goes 50 units
    // past a clamped edge, it must come back those 50 before the content follows again.
    Vector2 target = dragStartContent_ + (ParentPoint(screen) - dragStartPointer_);
    Vector2 now = c->transform().localPosition().xy();
    Vector2 delta = target - now;
    if (!horizontal) {
        delta.x = 0.0f;
    }
    if (!vertical) {
        delta.y = 0.0f;
    }
    MoveContentTo(now + delta + ClampOffset(view, bounds, delta));
}

void ScrollRect::EndDrag() {
    dragging_ = false;
}

void ScrollRect::Tick(float dt) {
    RectTransform* c = content();
    Bounds view, bounds;
    if (!c || !ComputeBounds(view, bounds)) {
        return;
    }
    Vector2 position = c->transform().localPosition().xy();
    // A nonzero offset here means the content is already out of range, for example after a resize,
    // so it is pulled back even without velocity.
    Vector2 offset = ClampOffset(view, bounds, {});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        if (inertia && dt > 0.0f) {
            // The power makes slowing independent of frame rate: at 0.135, one second leaves 13.5%
            // of the speed, whether taken in one step or many.
            float decay = std::pow(decelerationRate, dt);
            velocity_ = velocity_ * decay;
            // Decay alone only approaches zero, so speeds under one unit per second are cut to a
            // stop.
            if (std::fabs(velocity_.x) < 1.0f) {
                velocity_.x = 0.0f;
            }
            if (std::fabs(velocity_.y) < 1.0f) {
                velocity_.y = 0.0f;
            }
            position += velocity_ * dt;
        } else {
            velocity_ = {};
        }
        // The bounds were measured before this frame's move, so the whole move is passed as the
        // delta.
        Vector2 clamp = ClampOffset(view, bounds, position - c->transform().localPosition().xy());
        // Reaching an edge ends the speed on that axis only; the other keeps gliding.
        if (clamp.x != 0.0f) {
            velocity_.x = 0.0f;
        }
        if (clamp.y != 0.0f) {
            velocity_.y = 0.0f;
        }
        MoveContentTo(position + clamp);
    }
    Vector2 after = c->transform().localPosition().xy();
    if (dragging_ && inertia && dt > 0.0f) {
        Vector2 measured = (after - previousPosition_) / dt;
        // Blends towards the measured speed to smooth out pointer jitter: a frame of 0.02 s moves
        // velocity a fifth of the way. This must run before previousPosition_ is updated below.
        velocity_ = Lerp(velocity_, measured, dt * 10.0f);
    }
    if (after != previousPosition_) {
        // Updated before the listeners run, so a move they make is seen as a new change on the
        // next Tick.
        previousPosition_ = after;
        onValueChanged.Invoke(normalizedPosition());
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds view, bounds;
    if (!ComputeBounds(view, bounds)) {
        return {};
    }
    auto axis = [](float vmin, float cmin, float hidden) {
        // With nothing hidden the division would be by about zero, so the result is just 0 or 1.
        // Otherwise a view minimum of 0, content minimum of -50 and 200 hidden give 0.25.
        if (std::fabs(hidden) < 1e-3f) {
            return vmin > cmin + 1e-3f ? 1.0f : 0.0f;
        }
        return (vmin - cmin) / hidden;
    };
    return {axis(view.min.x, bounds.min.x, (bounds.max.x - bounds.min.x) - (view.max.x - view.min.x)),
            axis(view.min.y, bounds.min.y, (bounds.max.y - bounds.min.y) - (view.max.y - view.min.y))};
}

void ScrollRect::SetAxisNormalized(int axis, float value) {
    RectTransform* c = content();
    Bounds view, bounds;
    if (!c || !ComputeBounds(view, bounds)) {
        return;
    }
    float vmin = axis == 0 ? view.min.x : view.min.y;
    float vsize = axis == 0 ? view.max.x - view.min.x : view.max.y - view.min.y;
    float cmin = axis == 0 ? bounds.min.x : bounds.min.y;
    float csize = axis == 0 ? bounds.max.x - bounds.min.x : bounds.max.y - bounds.min.y;
    // Solves the normalizedPosition formula for the content's minimum: view minimum 0, view size
    // 100, content size 300 and value 0.5 give -100.
    float wantedMin = vmin - value * (csize - vsize);
    Vector3 p = c->transform().localPosition();
    if (axis == 0) {
        p.x += wantedMin - cmin;
    } else {
        p.y += wantedMin - cmin;
    }
    // Written directly rather than through MoveContentTo, so it also works on an axis closed to
    // dragging. The value is not clamped here; a later Tick does that.
    c->transform().SetLocalPosition(p);
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetAxisNormalized(0, p.x);
    SetAxisNormalized(1, p.y);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetAxisNormalized(0, v);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetAxisNormalized(1, v);
}

void ScrollRect::OnLive() {
    // Guarantees the rectangle that viewport() falls back on when none is set.
    RectTransform::Ensure(*gameObject());
    gameObject()->scene().GetSystem<UISystem>().AddScroll(this);
}

void ScrollRect::OnUnlive() {
    // Drag and speed are dropped so that the view does not resume gliding when it becomes live
    // again.
    dragging_ = false;
    velocity_ = {};
    if (system_) {
        system_->RemoveScroll(this);
    }
}

} // namespace tv
