/*
 * Adds tweens to a game object and controls those running on it and its children. The work goes
 * through the object's Tweener, which AddTween creates when needed and the other operations only
 * look up.
 */
#include "toolkit/GameObjectExtension.h"

#include "platform/core/Object.h"
#include "toolkit/TweenKinds.h"
#include "toolkit/Tweener.h"

namespace tv {

namespace {

// Visits the object before its children and stops at one without a Tweener, so deeper tweens are
// reached only through an unbroken chain of runners.
template <class F>
void Descend(GameObject* obj, F&& apply) {
    if (!obj) {
        return;
    }
    Tweener* runner = Tweener::Of(obj);
    if (!runner) {
        return;
    }
    apply(*runner);
    for (Transform* child : obj->transform().children()) {
        Descend(child->gameObject(), apply);
    }
}

} // namespace

void GameObjectExtension::AddTween(GameObject* obj, std::initializer_list<Tween*> tweens) {
    // This call owns the raw pointers, so with no object to run the tweens they are freed here.
    if (!obj) {
        for (Tween* t : tweens) {
            delete t;
        }
        return;
    }
    Tweener::Ensure(*obj)->AddTween(tweens);
}

void GameObjectExtension::KillTween(GameObject* obj) {
    Descend(obj, [](Tweener& r) { r.Kill(); });
}

void GameObjectExtension::FlushTween(GameObject* obj) {
    Descend(obj, [](Tweener& r) { r.Flush(); });
}

void GameObjectExtension::PauseTween(GameObject* obj) {
    Descend(obj, [](Tweener& r) { r.Pause(); });
}

void GameObjectExtension::ResumeTween(GameObject* obj) {
    Descend(obj, [](Tweener& r) { r.Resume(); });
}

void GameObjectExtension::Call(GameObject* obj, float delay, std::function<void(GameObject*)> action) {
    if (!obj || !action) {
        return;
    }
    // Held as a Ref so the action is skipped if the object is gone when the delay ends.
    Ref<GameObject> target(obj);
    auto* wait = new TweenDelay(delay);
    wait->EndEvent([target, call = std::move(action)] {
        if (GameObject* o = target.Get()) {
            call(o);
        }
    });
    AddTween(obj, wait);
}

bool GameObjectExtension::IsTweening(const GameObject* obj) {
    return Tweener::Of(obj) != nullptr;
}

} // namespace tv
