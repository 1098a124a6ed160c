// Base of UI controls that respond to the pointer: buttons and text fields.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace tv {

class Graphic;

// A control takes the press when the topmost graphic under the pointer is on its object or below it,
// with no nearer control in between. Controls that are not interactable still take the press, so it
// goes no further, but do not respond to it. The tint colours multiply the target graphic's colour
// when the backend draws it.
class Selectable : public Component {
public:
    bool interactable = true;
    Color normalColor = Color::White();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1.0f);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);

    Selectable() = default;
    Selectable(const Selectable& other)
        : Component(other), interactable(other.interactable), normalColor(other.normalColor),
          pressedColor(other.pressedColor), disabledColor(other.disabledColor) {}

    // Enabled on an active object, interactable, and under no group that is not interactable.
    bool IsInteractable() const;
    // Held down by the pointer, which is still over it.
    bool isPressed() const { return pressed_; }
    // The tint for drawing: disabled, pressed or normal.
    Color currentTint() const;
    // The graphic this control tints: the one on its own object unless set.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

protected:
    friend class UISystem;
    virtual void OnPointerDown() {}
    virtual void OnPointerClick() {}
    // The control lost the press without a click: released elsewhere or turned into a drag.
    virtual void OnPointerCancel() {}
    void OnUnlive() override { pressed_ = false; }

    bool pressed_ = false;
    Graphic* target_ = nullptr;
    ObjectId targetObject_{};
};

} // namespace tv
