/*
 * Changes a box's size, marking the shape dirty only when the size is accepted.
 */
#include "platform/physics/BoxCollider2D.h"

#include "platform/core/Log.h"

namespace tv {

void BoxCollider2D::SetSize(Vector2 size) {
    // The negated test also refuses NaN; zero passes.
    if (!(size.x >= 0.0f && size.y >= 0.0f)) {
        Log::Error("BoxCollider2D: size must not be negative");
        return;
    }
    size_ = size;
    MarkDirty();
}

} // namespace tv
