// A rectangular contact shape.
#pragma once

#include "platform/physics/Collider2D.h"

namespace tv {

// A rectangle centred on the offset and turned with its object; width and height scale with the transform.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }
    // A negative width or height is refused with an error.
    void SetSize(Vector2 size);

protected:
    ShapeDesc Describe() const override { return {false, size_}; }

private:
    Vector2 size_{1.0f, 1.0f};
};

} // namespace tv
