/*
 * Computes a UI node's rectangle from its parent's rectangle, its anchors, pivot and size, and
 * converts it to world, screen or canvas space. Nothing is cached: rect() climbs through the
 * parents on each call, so a parent's new size shows at once in its children. Positions live in
 * the Transform as offsets from the parent's pivot, so layout setters go through
 * ChangeKeepingPositions, which records anchored positions, applies the change and writes the
 * positions back.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tv {

// The graphic, group and mask pointers are left null, because they refer to components beside the
// source, not beside the copy.
RectTransform::RectTransform(const RectTransform& other)
    : Component(other), anchorMin_(other.anchorMin_), anchorMax_(other.anchorMax_), pivot_(other.pivot_),
      sizeDelta_(other.sizeDelta_) {}

RectTransform* RectTransform::Ensure(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) {
        return rt;
    }
    return object.AddComponent<RectTransform>();
}

namespace {
RectTransform* ParentRect(const RectTransform& rt) {
    Transform* parent = rt.transform().parent();
    return parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
}

// Anchored positions of a node and its UI descendants, kept across a change of the node's layout.
std::vector<std::pair<RectTransform*, Vector2>>& Scratch() {
    // One shared buffer that keeps its capacity between layout changes; callers must shrink it
    // back to the size they found.
    static std::vector<std::pair<RectTransform*, Vector2>> scratch;
    return scratch;
}

void Collect(RectTransform& rt, std::vector<std::pair<RectTransform*, Vector2>>& out) {
    out.emplace_back(&rt, rt.anchoredPosition());
    // A child without a RectTransform ends the walk on its branch, since nodes below it have no
    // parent rectangle that this change could affect.
    for (Transform* child : rt.transform().children()) {
        if (auto* c = child->gameObject()->GetComponent<RectTransform>()) {
            Collect(*c, out);
        }
    }
}
} // namespace

template <class F>
void RectTransform::ChangeKeepingPositions(F change) {
    auto& scratch = Scratch();
    size_t start = scratch.size(); // nested use stacks on top
    if (gameObject()) {
        Collect(*this, scratch);
    }
    change();
    // Indexed rather than iterated, because nested use may grow the vector and move its storage.
    // Each write recomputes the anchor reference under the new layout.
    for (size_t i = start; i < scratch.size(); ++i) {
        scratch[i].first->SetAnchoredPosition(scratch[i].second);
    }
    scratch.resize(start);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    ChangeKeepingPositions([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
    ChangeKeepingPositions([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    ChangeKeepingPositions([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(Vector2 v) {
    ChangeKeepingPositions([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vector2 v) {
    // An unchanged size skips the walk over the whole subtree.
    if (v == sizeDelta_) {
        return;
    }
    ChangeKeepingPositions([&] { sizeDelta_ = v; });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect parent = parentRect();
    Vector2 d = sizeDelta_;
    if (axis == Axis::Horizontal) {
        // Inverts the width formula in rect(): with a parent 800 wide, anchors at 0 and 1 and a
        // wanted size of 600, sizeDelta.x becomes -200, and rect() gives 800 - 200 = 600.
        d.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
    } else {
        d.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
    }
    SetSizeDelta(d);
}

Rect RectTransform::parentRect() const {
    if (!gameObject()) {
        return {};
    }
    const RectTransform* parent = ParentRect(*this);
    return parent ? parent->rect() : Rect{};
}

Rect RectTransform::rect() const {
    Rect parent = parentRect();
    float w = parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
    float h = parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
    // The origin is the pivot, so the lower left corner is usually negative: a width of 100 with
    // pivot 0.5 starts at x = -50.
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

Vector2 RectTransform::AnchorReference() const {
    Rect parent = parentRect();
    // With a parent from x = -400, 800 wide, anchors at 0 and 1 and pivot 0.25, the reference is
    // -400 + 800 * 0.25 = -200.
    return {parent.x + parent.width * Mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x),
            parent.y + parent.height * Mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y)};
}

Vector2 RectTransform::anchoredPosition() const {
    if (!gameObject()) {
        return {};
    }
    return transform().localPosition().xy() - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    if (!gameObject()) {
        return;
    }
    Vector2 local = AnchorReference() + p;
    Vector3 now = transform().localPosition();
    // Writes the transform only when x or y really differs, and keeps z, which the layout does not
    // control.
    if (now.x != local.x || now.y != local.y) {
        transform().SetLocalPosition({local.x, local.y, now.z});
    }
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = rect();
    const Transform& t = transform();
    corners[0] = t.TransformPoint({r.x, r.y, 0.0f});
    corners[1] = t.TransformPoint({r.x, r.yMax(), 0.0f});
    corners[2] = t.TransformPoint({r.xMax(), r.yMax(), 0.0f});
    corners[3] = t.TransformPoint({r.xMax(), r.y, 0.0f});
}

Rect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
    float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect RectTransform::canvasRect() const {
    Canvas* canvas = Canvas::RootOf(*gameObject());
    if (!canvas) {
        return screenRect();
    }
    Vector3 c[4];
    GetWorldCorners(c);
    const Transform& root = canvas->transform();
    Rect rootRect = canvas->GetComponent<RectTransform>()->rect();
    // The limits start inverted so that the first corner replaces all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& w : c) {
        Vector3 l = root.InverseTransformPoint(w);
        // Subtracting the root's lower left corner moves the origin there from its pivot: in a
        // root 800 wide with pivot 0.5, a local x of -400 becomes 0.
        x0 = std::min(x0, l.x - rootRect.x);
        x1 = std::max(x1, l.x - rootRect.x);
        y0 = std::min(y0, l.y - rootRect.y);
        y1 = std::max(y1, l.y - rootRect.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    // The point takes the node's own world z, so for a node that is not tilted it lies in the
    // node's plane before being brought into local space.
    Vector3 local = transform().InverseTransformPoint({screen.x, screen.y, transform().position().z});
    return rect().Contains(local.xy());
}

Vector3 RectTransform::worldCenter() const {
    Rect r = rect();
    return transform().TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0.0f});
}

} // namespace tv
