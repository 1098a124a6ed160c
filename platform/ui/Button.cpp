#include "platform/ui/Button.h"

#include "platform/core/Scene.h"
#include "platform/ui/UISystem.h"

namespace tv {

void Button::Press() {
    if (IsInteractable()) {
        if (const GameObject* owner = gameObject()) {
            if (const UISystem* ui = owner->scene().FindSystem<UISystem>(); ui && ui->onAnyPress) {
                ui->onAnyPress();
            }
        }
        onClick.Invoke();
    }
}

} // namespace tv
