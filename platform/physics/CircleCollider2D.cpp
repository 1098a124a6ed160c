/*
 * Takes a new circle radius and has the shape rebuilt at the next step.
 */
#include "platform/physics/CircleCollider2D.h"

#include "platform/core/Log.h"

namespace tv {

void CircleCollider2D::SetRadius(float radius) {
    // Written as a negated test so that NaN is refused too.
    if (!(radius >= 0.0f)) {
        Log::Error("CircleCollider2D: radius must not be negative");
        return;
    }
    radius_ = radius;
    MarkDirty();
}

} // namespace tv
