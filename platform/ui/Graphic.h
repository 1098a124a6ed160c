// UI elements that draw: the base of images and texts.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace tv {

// Something drawn in its node's rectangle. While enabled on an active object it is drawn in hierarchy
// order and, when raycastTarget is set, it takes presses that land in its rectangle, even where its
// colour is transparent.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    Graphic() = default;
    Graphic(const Graphic& other)
        : Component(other), color(other.color), raycastTarget(other.raycastTarget) {}

    class RectTransform* rectTransform() const;

protected:
    void OnLive() override;
    void OnUnlive() override;
};

} // namespace tv
