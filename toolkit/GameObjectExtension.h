// Tween helpers on scene objects: attach, stop, flush, pause and resume tweens, and delayed calls.
#pragma once

#include <functional>
#include <initializer_list>

namespace tv {

class GameObject;
class Tween;

class GameObjectExtension {
public:
    // Adds the tweens to the object's runner, which is added or woken as needed. A missing object
    // drops the tweens.
    static void AddTween(GameObject* obj, std::initializer_list<Tween*> tweens);
    static void AddTween(GameObject* obj, Tween* tween) { AddTween(obj, {tween}); }
    // Kill, Flush, Pause or Resume on the object's runner and then on each child's, depth first; an
    // object without a runner stops the descent there.
    static void KillTween(GameObject* obj);
    static void FlushTween(GameObject* obj);
    static void PauseTween(GameObject* obj);
    static void ResumeTween(GameObject* obj);
    // Calls action(obj) after delay seconds of scaled time, through a wait tween on the object.
    static void Call(GameObject* obj, float delay, std::function<void(GameObject*)> action);
    // Whether the object has a running tween runner.
    static bool IsTweening(const GameObject* obj);
};

} // namespace tv
