/*
 * Links a live graphic to its node's RectTransform, which holds one at a time, and on leaving
 * clears that link only if it still points here.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/RectTransform.h"

namespace tv {

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? GetComponent<RectTransform>() : nullptr;
}

void Graphic::OnLive() {
    RectTransform::Ensure(*gameObject())->graphic_ = this;
}

void Graphic::OnUnlive() {
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->graphic_ == this) {
        rt->graphic_ = nullptr;
    }
}

} // namespace tv
