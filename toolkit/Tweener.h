// The per-object tween runner: advances every tween of its object each frame.
#pragma once

#include "platform/core/Behaviour.h"

#include <initializer_list>
#include <vector>

namespace tv {

class Tween;

// Owns the tweens of its object, in the order added, and steps them once per frame on scaled time.
// When a frame leaves it with no tween it switches itself off: the engine keeps components for an
// object's whole life, so a switched-off runner stands for "no runner" (see Of) and the next
// AddTween wakes it again without a new component.
class Tweener : public Behaviour {
public:
    Tweener() = default;
    // Copies (by Instantiate) start empty: tweens belong to the object they were added to.
    Tweener(const Tweener& other) : Behaviour(other) {}
    ~Tweener() override;

    // The running runner of the object, or none when it has none or it has switched itself off.
    static Tweener* Of(const GameObject* object);
    // The object's runner, woken or added as needed.
    static Tweener* Ensure(GameObject& object);

    void Update() override;

    // For each tween in order: bind it to this runner, capture its start, apply it and append it.
    void AddTween(std::initializer_list<Tween*> tweens);
    void AddTween(Tween* tween) { AddTween({tween}); }
    void Pause() { bPause = true; }
    void Resume() { bPause = false; }
    // Drops every tween at once: no end step runs and no value changes.
    void Kill();
    // Every tween jumps to its end value and takes its end step once, then leaves.
    void Flush();
    // Every tween turns back: on the next frame it jumps to its former start value and ends.
    void Reset();

    size_t count() const { return tween.size(); }

    bool bPause = false;
    std::vector<Tween*> tween;

private:
    void Retire();
    // Set while a walk over the list runs, so a Kill from inside an end action waits for the walk.
    bool walking_ = false;
    bool killRequested_ = false;
};

} // namespace tv
