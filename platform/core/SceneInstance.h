// The one instance of a manager class in a scene. A manager calls Set in Awake; the slot belongs
// to the scene, so it goes with it, and it reads empty once the manager's object is freed (a manager
// stays reachable from the OnDestroy of its neighbours while the scene is torn down). Nothing here
// is process-wide: a fresh scene starts with no instances.
#pragma once

#include "platform/core/Contract.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace tv {

template <class T>
class SceneInstance final : public SceneSystem {
public:
    explicit SceneInstance(Scene& /*scene*/) {}

    // The current scene's instance, or null when it has none or its instance is gone.
    static T* Get() {
        const Scene* scene = Scene::Current();
        const SceneInstance* slot = scene ? scene->FindSystem<SceneInstance>() : nullptr;
        return slot ? slot->instance_.Get() : nullptr;
    }

    // Makes instance the instance of its object's scene; a later Set replaces it.
    static void Set(T& instance) {
        // Set is called from the instance's own callbacks, when it is attached to its object.
        GameObject* owner = instance.gameObject();
        TV_ASSERT(owner != nullptr);
        owner->scene().template GetSystem<SceneInstance>().instance_ = &instance;
    }

private:
    Ref<T> instance_;
};

} // namespace tv
