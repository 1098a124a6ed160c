/*
 * Turns a frame's pointer and typing into presses, clicks, drags and text, and flattens the UI
 * trees into a draw list. Drawing and hit testing walk the same trees in opposite orders: DrawIn
 * emits a parent, then its children first to last, while RaycastIn tries the children last to
 * first, then the parent, so what is painted on top is hit first. OnInput, CollectDrawList and the
 * named-button queries refresh the layout first; Raycast and ControlAt use the rectangles as they
 * stand. A press spans frames through press_, dragTarget_ and the flags beside them, which
 * ResetPress clears together.
 */
#include "platform/ui/UISystem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {
template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        list.erase(it);
    }
}

// Sibling indices from the root down, for ordering canvases by their place in the hierarchy.
struct HierarchyPath {
    std::array<int, 24> index{};
    int depth = 0;
};
// Climbs from t to the root, then writes the sibling indices back in reverse so the root's comes
// first. A canvas that is child 2 of child 0 of root 1 gives {1, 0, 2} with depth 3. The climb
// ends after 24 levels, the size of both arrays.
HierarchyPath PathOf(const Transform& t) {
    HierarchyPath path;
    std::array<const Transform*, 24> chain{};
    int n = 0;
    for (const Transform* at = &t; at && n < static_cast<int>(chain.size()); at = at->parent()) {
        chain[static_cast<size_t>(n++)] = at;
    }
    for (int i = n - 1; i >= 0; --i) {
        path.index[static_cast<size_t>(path.depth++)] = chain[static_cast<size_t>(i)]->GetSiblingIndex();
    }
    return path;
}
// A path that is a prefix of another is the lesser, so {1, 0} sorts before {1, 0, 2}, and both
// before {1, 1}.
bool PathLess(const HierarchyPath& a, const HierarchyPath& b) {
    return std::lexicographical_compare(a.index.begin(), a.index.begin() + a.depth, b.index.begin(),
                                        b.index.begin() + b.depth);
}

RectTransform* RectOf(Transform& t) {
    return t.gameObject()->GetComponent<RectTransform>();
}

// Starts at the object itself and climbs. A disabled component is passed over, so the search goes
// on above it; the cast lets a base such as Selectable match its derived controls.
template <class T>
T* NearestLive(GameObject* from) {
    for (Transform* t = &from->transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && typed->isActiveAndEnabled()) {
                return typed;
            }
        }
    }
    return nullptr;
}

// Rectangles that do not meet give size 0, not a negative one: spans 0 to 10 and 20 to 25 give x0
// = 20, x1 = 10 and width 0.
Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x);
    float y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax());
    float y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
} // namespace

UISystem::~UISystem() {
    for (Canvas* c : canvases_) {
        c->system_ = nullptr;
    }
    for (ScrollRect* s : scrolls_) {
        s->system_ = nullptr;
    }
    for (GridLayoutGroup* g : grids_) {
        g->system_ = nullptr;
    }
}

void UISystem::AddCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) {
        canvases_.push_back(c);
    }
    c->system_ = this;
}
void UISystem::RemoveCanvas(Canvas* c) {
    RemoveFrom(canvases_, c);
    // SortedCanvases hands out sorted_ by reference, so a removed canvas must leave it as well as
    // canvases_.
    RemoveFrom(sorted_, c);
    c->system_ = nullptr;
}
void UISystem::AddScroll(ScrollRect* s) {
    if (std::find(scrolls_.begin(), scrolls_.end(), s) == scrolls_.end()) {
        scrolls_.push_back(s);
    }
    s->system_ = this;
}
void UISystem::RemoveScroll(ScrollRect* s) {
    RemoveFrom(scrolls_, s);
    s->system_ = nullptr;
}
void UISystem::AddGrid(GridLayoutGroup* g) {
    if (std::find(grids_.begin(), grids_.end(), g) == grids_.end()) {
        grids_.push_back(g);
    }
    g->system_ = this;
}
void UISystem::RemoveGrid(GridLayoutGroup* g) {
    RemoveFrom(grids_, g);
    g->system_ = nullptr;
}

void UISystem::SetFocus(InputField* field) {
    InputField* old = focus_.Get();
    // The new field is stored before the old one is deactivated, so a ClearFocus(old) made during
    // that call no longer matches and cannot wipe the new focus.
    focus_.Reset(field);
    if (old && old != field) {
        old->DeactivateInputField();
    }
}

void UISystem::ClearFocus(InputField* field) {
    if (focus_.Get() == field) {
        focus_.Reset(nullptr);
    }
}

void UISystem::UpdateLayout() {
    // Canvases are fitted before grids, since a grid's rectangle can depend on its canvas.
    // Indexing with a fresh size() keeps the loops valid if a call adds to the list.
    for (size_t i = 0; i < canvases_.size(); ++i) {
        canvases_[i]->Refresh();
    }
    for (size_t i = 0; i < grids_.size(); ++i) {
        grids_[i]->LayoutNow();
    }
}

const std::vector<Canvas*>& UISystem::SortedCanvases() {
    sorted_.clear();
    for (Canvas* c : canvases_) {
        if (c->isRootCanvas()) {
            sorted_.push_back(c);
        }
    }
    // Few canvases: insertion sort, which needs no memory.
    for (size_t i = 1; i < sorted_.size(); ++i) {
        for (size_t j = i; j > 0; --j) {
            Canvas* a = sorted_[j - 1];
            Canvas* b = sorted_[j];
            // Lower sortingOrder first, ties by hierarchy: orders 5, 0, 5 become 0, 5, 5 with the
            // two fives in tree order.
            bool swap = a->sortingOrder() != b->sortingOrder()
                            ? b->sortingOrder() < a->sortingOrder()
                            : PathLess(PathOf(b->transform()), PathOf(a->transform()));
            if (!swap) {
                break;
            }
            std::swap(sorted_[j - 1], sorted_[j]);
        }
    }
    return sorted_;
}

Graphic* UISystem::RaycastIn(RectTransform& rt, Vector2 p, bool blocks) {
    if (!rt.gameObject()->activeInHierarchy()) {
        return nullptr;
    }
    if (const CanvasGroup* g = rt.canvasGroup()) {
        // A group that ignores its parents can turn blocking back on beneath one that turned it
        // off. That is why a false value does not end the walk here.
        blocks = (g->ignoreParentGroups || blocks) && g->blocksRaycasts;
    }
    // Tested before the children, so a mask hides its whole subtree outside its rectangle. An
    // unmasked node has no such test, as children may stick out of it.
    if (rt.mask() && !rt.ContainsScreenPoint(p)) {
        return nullptr;
    }
    const auto& children = rt.transform().children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (RectTransform* child = RectOf(**it)) {
            if (Graphic* hit = RaycastIn(*child, p, blocks)) {
                return hit;
            }
        }
    }
    Graphic* g = rt.graphic();
    if (blocks && g && g->raycastTarget && rt.ContainsScreenPoint(p)) {
        return g;
    }
    return nullptr;
}

Graphic* UISystem::Raycast(Vector2 screen) {
    const auto& canvases = SortedCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        if (RectTransform* rt = (*it)->GetComponent<RectTransform>()) {
            if (Graphic* hit = RaycastIn(*rt, screen, true)) {
                return hit;
            }
        }
    }
    return nullptr;
}

Selectable* UISystem::ControlAt(Vector2 screen) {
    Graphic* hit = Raycast(screen);
    return hit ? NearestLive<Selectable>(hit->gameObject()) : nullptr;
}

// Ends the press without telling the control or scroll view: OnPointerCancel and EndDrag are left
// to the caller. Focus is not touched.
void UISystem::ResetPress() {
    if (Selectable* s = press_.Get()) {
        s->pressed_ = false;
    }
    press_.Reset(nullptr);
    dragTarget_.Reset(nullptr);
    pressActive_ = false;
    clickEligible_ = false;
    dragging_ = false;
}

void UISystem::OnInput(InputState& input) {
    UpdateLayout();
    Vector2 pos = input.pointerPosition();

    if (input.pointerDown()) {
        ResetPress();
        Graphic* hit = Raycast(pos);
        Selectable* control = hit ? NearestLive<Selectable>(hit->gameObject()) : nullptr;
        // Runs even when nothing was hit, so a press on the play field also ends the edit.
        if (InputField* focused = focus_.Get(); focused && focused != control) {
            focused->DeactivateInputField();
        }
        if (hit) {
            // Claimed even when there is no control or it is not interactable, so a plain panel
            // still covers the play field.
            input.Claim();
            pressActive_ = true;
            pressStart_ = pos;
            press_.Reset(control);
            dragTarget_.Reset(NearestLive<ScrollRect>(hit->gameObject()));
            if (control && control->IsInteractable()) {
                clickEligible_ = true;
                control->pressed_ = true;
                control->OnPointerDown();
            }
        }
    }

    if (pressActive_ && (input.pointerHeld() || input.pointerUp())) {
        ScrollRect* scroll = dragTarget_.Get();
        // With the default threshold of 10, a move from (100, 100) to (106, 108) is exactly 10 and
        // starts the drag. BeginDrag gets the press point and Drag the current one in the same
        // frame, so the scroll view is given the full movement.
        if (!dragging_ && scroll && Vector2::Distance(pos, pressStart_) >= dragThreshold) {
            dragging_ = true;
            scroll->BeginDrag(pressStart_);
            if (Selectable* control = press_.Get(); control && clickEligible_) {
                control->pressed_ = false;
                control->OnPointerCancel();
            }
            clickEligible_ = false;
        }
        if (dragging_ && scroll) {
            scroll->Drag(pos);
        } else if (Selectable* control = press_.Get(); control && clickEligible_) {
            auto* rt = control->GetComponent<RectTransform>();
            control->pressed_ = rt && rt->ContainsScreenPoint(pos);
        }
    }

    if (pressActive_ && input.pointerUp()) {
        if (ScrollRect* scroll = dragTarget_.Get(); scroll && dragging_) {
            scroll->EndDrag();
        }
        // Copied out before ResetPress clears them; the reset comes before the callbacks so a
        // handler finds no press in progress.
        Selectable* control = press_.Get();
        bool eligible = clickEligible_;
        ResetPress();
        if (control && eligible) {
            // The control must still be the topmost one at the release point; containing the point
            // is not enough if something now covers it.
            if (ControlAt(pos) == control && control->IsInteractable()) {
                control->OnPointerClick();
            } else {
                control->OnPointerCancel();
            }
        }
    }

    if (!input.textInput().empty()) {
        if (InputField* field = focus_.Get()) {
            field->AppendTyped(input.textInput());
        }
    }

    float dt = scene_.clock().unscaledDeltaTime;
    for (size_t i = 0; i < scrolls_.size(); ++i) {
        scrolls_[i]->Tick(dt);
    }
}

Button* UISystem::FindButton(std::string_view name) {
    Button* any = nullptr;
    Button* shown = nullptr;
    // Depth first through every root canvas, inactive parts included, so a hidden button can be named.
    std::vector<Transform*> stack;
    for (Canvas* c : canvases_) {
        if (c->isRootCanvas()) {
            stack.push_back(&c->transform());
        }
    }
    while (!stack.empty() && !shown) {
        Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->name() == name) {
            if (auto* b = t->gameObject()->GetComponent<Button>()) {
                // The first match is kept as a fallback while the search goes on for a shown one.
                any = any ? any : b;
                if (b->isActiveAndEnabled()) {
                    shown = b;
                }
            }
        }
        const auto& children = t->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    return shown ? shown : any;
}

bool UISystem::ButtonScreenCenter(std::string_view name, Vector2& out) {
    UpdateLayout();
    Button* b = FindButton(name);
    auto* rt = b ? b->GetComponent<RectTransform>() : nullptr;
    if (!rt) {
        return false;
    }
    out = rt->worldCenter().xy();
    return true;
}

bool UISystem::IsButtonInteractive(std::string_view name, std::string* reason) {
    auto fail = [&](std::string why) {
        if (reason) {
            *reason = std::move(why);
        }
        return false;
    };
    UpdateLayout();
    Button* b = FindButton(name);
    if (!b) {
        return fail("no button named " + std::string(name));
    }
    if (!b->isActiveAndEnabled()) {
        return fail(std::string(name) + " is not shown");
    }
    if (!b->IsInteractable()) {
        return fail(std::string(name) + " is not interactable");
    }
    // Follows the path of a real press: a button can be shown and interactable yet lie under
    // another graphic or outside a mask at its centre.
    Vector2 center = b->GetComponent<RectTransform>()->worldCenter().xy();
    Graphic* hit = Raycast(center);
    if (!hit) {
        return fail(std::string(name) + " takes no presses at its centre");
    }
    Selectable* control = NearestLive<Selectable>(hit->gameObject());
    if (control != b) {
        return fail(std::string(name) + " is covered by " + hit->gameObject()->name());
    }
    return true;
}

void UISystem::DrawIn(RectTransform& rt, const Canvas& canvas, float alpha, bool clipped, Rect clip,
                      std::vector<UIDrawItem>& out) {
    if (!rt.gameObject()->activeInHierarchy()) {
        return;
    }
    if (const CanvasGroup* g = rt.canvasGroup()) {
        // A parent alpha of 0.5 and a group alpha of 0.5 give 0.25, or 0.5 when the group ignores
        // its parents.
        alpha = (g->ignoreParentGroups ? 1.0f : alpha) * g->alpha;
    }
    if (const Graphic* g = rt.graphic()) {
        UIDrawItem item;
        item.graphic = g;
        item.canvas = &canvas;
        rt.GetWorldCorners(item.corners);
        Color c = g->color;
        if (auto* control = rt.gameObject()->GetComponent<Selectable>();
            control && control->targetGraphic() == g) {
            Color t = control->currentTint();
            c = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
        }
        c.a *= alpha;
        item.color = c;
        item.clipped = clipped;
        item.clip = clip;
        out.push_back(item);
    }
    // Applied after the node's own graphic, so a mask clips its descendants and not itself. clip
    // and clipped are by-value parameters, so siblings of this node are unaffected.
    if (rt.mask()) {
        Rect own = rt.screenRect();
        clip = clipped ? Intersect(clip, own) : own;
        clipped = true;
    }
    for (Transform* child : rt.transform().children()) {
        if (RectTransform* c = RectOf(*child)) {
            DrawIn(*c, canvas, alpha, clipped, clip, out);
        }
    }
}

void UISystem::CollectDrawList(std::vector<UIDrawItem>& out) {
    out.clear();
    UpdateLayout();
    for (Canvas* c : SortedCanvases()) {
        if (RectTransform* rt = c->GetComponent<RectTransform>()) {
            DrawIn(*rt, *c, 1.0f, false, {}, out);
        }
    }
}

} // namespace tv
