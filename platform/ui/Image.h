// A UI picture: a sprite recipe drawn in the node's rectangle, optionally partly filled.
#pragma once

#include "platform/ui/Graphic.h"

#include <string>

namespace tv {

// With type Filled only a fillAmount fraction (0..1) is drawn: Horizontal fills from the left
// (fillOrigin 0) or the right (1); Vertical from the bottom (0) or the top (1); Radial360 sweeps
// clockwise from the top (fillOrigin 0), right (1), bottom (2) or left (3), counter-clockwise when
// fillClockwise is false.
class Image : public Graphic {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    Image() = default;
    Image(const Image& other)
        : Graphic(other), sprite(other.sprite), type(other.type), fillMethod(other.fillMethod),
          fillOrigin(other.fillOrigin), fillClockwise(other.fillClockwise),
          preserveAspect(other.preserveAspect), fillAmount_(other.fillAmount_) {}

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }
    // Sizes the node to the sprite's natural size in the sprite catalog; false, and logged, when the
    // sprite is unknown.
    bool SetNativeSize();

private:
    float fillAmount_ = 1.0f;
};

} // namespace tv
