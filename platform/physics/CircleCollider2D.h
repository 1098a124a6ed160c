// A round contact shape.
#pragma once

#include "platform/physics/Collider2D.h"

namespace tv {

// A circle around the offset; its radius scales with the larger of the transform's x and y scale.
class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    // A negative radius is refused with an error.
    void SetRadius(float radius);

protected:
    ShapeDesc Describe() const override { return {true, {radius_, radius_}}; }

private:
    float radius_ = 0.5f;
};

} // namespace tv
