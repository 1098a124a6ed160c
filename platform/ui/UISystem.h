// Pointer input for the UI: hit testing, presses, clicks, drags and typing; and the draw list.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class Canvas;
class Graphic;
class Selectable;
class Button;
class InputField;
class ScrollRect;
class GridLayoutGroup;
class RectTransform;

// One graphic as the backend draws it. Corners are screen pixels (bottom left, top left, top right,
// bottom right); colour is the graphic's colour times its control's tint, with alpha multiplied by
// the canvas groups above it. When clipped, only the part inside clip (screen pixels) shows.
struct UIDrawItem {
    const Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;
    Vector3 corners[4];
    Color color;
    bool clipped = false;
    Rect clip;
};

// Each frame, before any fixed step or Update, the UI system fits root canvases to the screen, lays out
// grids, then handles the pointer:
// - a press goes to the topmost raycast target under it: canvases in ascending sortingOrder, within a
//   canvas later in the hierarchy on top (children over parents, later siblings over earlier), only
//   active graphics with raycastTarget, under groups that block raycasts and inside every mask above;
// - such a press is claimed (InputState::Claim), so the play field sees no press, drag or release of it;
//   a press on nothing reaches the play field untouched;
// - the control that takes it is the nearest Button or InputField at or above the hit graphic; one that
//   is not interactable, or under a group that is not, takes the press and does nothing;
// - moving dragThreshold pixels from the press point hands the press to the nearest scroll view above
//   the hit graphic, which cancels the control's click;
// - releasing over the control that took the press clicks it, if it is interactable then;
// - a press anywhere but the focused field ends its edit; typed text goes to the focused field;
// - scroll views then advance by the unscaled frame time.
class UISystem : public SceneSystem {
public:
    explicit UISystem(Scene& scene) : scene_(scene) {}
    ~UISystem() override;

    float dragThreshold = 10.0f;
    // Called on every press of any interactable button of this scene, before the button's own
    // listeners: the click sound.
    std::function<void()> onAnyPress;

    void OnInput(InputState& input) override;
    // Fits canvases to the screen and lays out grids; a backend calls this before drawing.
    void UpdateLayout();

    // Root canvases in drawing order.
    const std::vector<Canvas*>& SortedCanvases();
    // The topmost raycast target at a screen point, or none when the point is over the play field.
    Graphic* Raycast(Vector2 screen);
    // The control a press at that point would go to, or none.
    Selectable* ControlAt(Vector2 screen);
    InputField* focusedField() const { return focus_.Get(); }

    // The first button with that object name, preferring one that is shown.
    Button* FindButton(std::string_view name);
    // The screen-pixel centre of the named button; false when there is none.
    bool ButtonScreenCenter(std::string_view name, Vector2& out);
    // Shown, interactable, and the control a press at its centre goes to. When it is not, reason (if
    // given) says why.
    bool IsButtonInteractive(std::string_view name, std::string* reason = nullptr);

    // Every visible graphic in drawing order; out is cleared first and its memory reused.
    void CollectDrawList(std::vector<UIDrawItem>& out);

private:
    friend class Canvas;
    friend class ScrollRect;
    friend class GridLayoutGroup;
    friend class InputField;
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    void AddScroll(ScrollRect* s);
    void RemoveScroll(ScrollRect* s);
    void AddGrid(GridLayoutGroup* g);
    void RemoveGrid(GridLayoutGroup* g);
    void SetFocus(InputField* field);
    void ClearFocus(InputField* field);

    Graphic* RaycastIn(RectTransform& rt, Vector2 p, bool blocks);
    void DrawIn(RectTransform& rt, const Canvas& canvas, float alpha, bool clipped, Rect clip,
                std::vector<UIDrawItem>& out);
    void ResetPress();

    Scene& scene_;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;
    std::vector<ScrollRect*> scrolls_;
    std::vector<GridLayoutGroup*> grids_;

    Ref<Selectable> press_;
    Ref<ScrollRect> dragTarget_;
    Ref<InputField> focus_;
    Vector2 pressStart_{};
    bool pressActive_ = false;
    bool clickEligible_ = false;
    bool dragging_ = false;
};

} // namespace tv
