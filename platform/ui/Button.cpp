#include "platform/ui/Button.h"

namespace tv {

void Button::Press() {
    if (IsInteractable()) {
        onClick.Invoke();
    }
}

} // namespace tv
