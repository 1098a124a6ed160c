// A base for UI view components that reach their own rectangle often.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace tv {

class ViewController : public Behaviour {
public:
    ViewController() = default;
    // A copy looks its own rectangle up again.
    ViewController(const ViewController& other) : Behaviour(other) {}

    // The view's rectangle, looked up on first use.
    RectTransform* CachedRectTransform() {
        if (!cachedRectTransform) {
            cachedRectTransform = GetComponent<RectTransform>();
        }
        return cachedRectTransform.Get();
    }

protected:
    Ref<RectTransform> cachedRectTransform;
};

} // namespace tv
