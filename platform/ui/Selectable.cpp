/*
 * Decides whether a control responds and how it is tinted: not being interactable outranks being
 * pressed, and the target is the graphic set, while its object is alive, or else one on the
 * control's own object.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace tv {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::EffectOn(*gameObject()).interactable;
}

Color Selectable::currentTint() const {
    if (!IsInteractable()) {
        return disabledColor;
    }
    return pressed_ ? pressedColor : normalColor;
}

Graphic* Selectable::targetGraphic() const {
    if (target_ && ObjectRegistry::Alive(targetObject_)) {
        return target_;
    }
    return gameObject() ? GetComponent<Graphic>() : nullptr;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    target_ = graphic;
    targetObject_ = graphic && graphic->gameObject() ? graphic->gameObject()->id() : ObjectId{};
}

} // namespace tv
