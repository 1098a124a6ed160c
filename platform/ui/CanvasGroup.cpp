/*
 * Lets a group affect a whole subtree through a pointer kept in its node's RectTransform, which
 * EffectOn reads on each node while walking up to the root. RectMask2D registers itself the same
 * way.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/ui/RectTransform.h"

namespace tv {

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
    Effect e;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        const auto* rt = t->gameObject()->GetComponent<RectTransform>();
        const CanvasGroup* g = rt ? rt->canvasGroup() : nullptr;
        if (!g) {
            continue;
        }
        // Two nested groups at alpha 0.5 give 0.25.
        e.alpha *= g->alpha;
        e.interactable = e.interactable && g->interactable;
        e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
        // Checked after this group's own values are applied, so only the groups above it are
        // skipped.
        if (g->ignoreParentGroups) {
            break;
        }
    }
    return e;
}

void CanvasGroup::OnLive() {
    RectTransform::Ensure(*gameObject())->group_ = this;
}

void CanvasGroup::OnUnlive() {
    // Another group may have taken the slot since; it must not be cleared.
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->group_ == this) {
        rt->group_ = nullptr;
    }
}

void RectMask2D::OnLive() {
    RectTransform::Ensure(*gameObject())->mask_ = this;
}

void RectMask2D::OnUnlive() {
    if (auto* rt = GetComponent<RectTransform>(); rt && rt->mask_ == this) {
        rt->mask_ = nullptr;
    }
}

} // namespace tv
