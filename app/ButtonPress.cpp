/*
 * Finds a button by object name and presses it only if a tap could reach it: active, interactable,
 * and in groups that are visible and take raycasts.
 */
#include "app/ButtonPress.h"

#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"

namespace tv {

namespace {
// Null both for an unknown name and for an object without a button.
Button* FindButton(const Scene& scene, std::string_view name) {
    GameObject* object = scene.Find(name);
    return object ? object->GetComponent<Button>() : nullptr;
}
} // namespace

bool IsButtonPressable(const Scene& scene, std::string_view name) {
    Button* button = FindButton(scene, name);
    if (!button || !button->isActiveAndEnabled()) {
        return false;
    }
    const CanvasGroup::Effect effect = CanvasGroup::EffectOn(*button->gameObject());
    return button->IsInteractable() && effect.blocksRaycasts && effect.alpha > 0.0f;
}

bool PressNamedButton(Scene& scene, std::string_view name) {
    if (!IsButtonPressable(scene, name)) {
        Log::Error("button " + std::string(name) + " is not shown or cannot be pressed");
        return false;
    }
    // The check above has already found the button, so this lookup is not tested again.
    FindButton(scene, name)->Press();
    return true;
}

} // namespace tv
