// Fades a UI subtree and switches its input as one.
#pragma once

#include "platform/core/Object.h"

namespace tv {

// Applies to its object and everything under it while enabled. Nested groups multiply their alpha
// and combine interactable and blocksRaycasts with AND, up to a group with ignoreParentGroups. A
// subtree that does not block raycasts lets presses through to what lies below it; one that is not
// interactable still takes presses but its buttons and fields do not respond.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup& other)
        : Component(other), alpha(other.alpha), interactable(other.interactable),
          blocksRaycasts(other.blocksRaycasts), ignoreParentGroups(other.ignoreParentGroups) {}

    // The combined values for an object: every live group from the object up.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& object);

protected:
    void OnLive() override;
    void OnUnlive() override;
};

// Clips drawing and presses of everything under its object to its rectangle, as a scroll view's
// viewport does.
class RectMask2D : public Component {
public:
    RectMask2D() = default;
    RectMask2D(const RectMask2D& other) : Component(other) {}

protected:
    void OnLive() override;
    void OnUnlive() override;
};

} // namespace tv
