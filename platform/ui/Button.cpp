/*
 * Checks interactability once, then runs the shared press hook before the button's own listeners.
 */
#include "platform/ui/Button.h"

namespace tv {

void Button::Press() {
    if (IsInteractable()) {
        if (onAnyPress) {
            onAnyPress();
        }
        onClick.Invoke();
    }
}

} // namespace tv
