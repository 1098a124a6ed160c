// A push button.
#pragma once

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

#include <functional>

namespace tv {

// Clicks when the pointer is released over the same button that took the press, and only if it is
// interactable at that moment and the press did not turn into a drag of a scroll view.
class Button : public Selectable {
public:
    UIEvent<> onClick;
    // Called on every press of any interactable button, before its own listeners: the click sound.
    static inline std::function<void()> onAnyPress;

    Button() = default;
    // A copy calls the same listeners; bind listeners that name the copy's own objects after copying.
    Button(const Button& other) : Selectable(other), onClick(other.onClick) {}

    // Clicks as the pointer would, when interactable.
    void Press();

protected:
    void OnPointerClick() override { Press(); }
};

} // namespace tv
