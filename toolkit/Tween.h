// The tween engine's base: one property of one object driven from a start to an end value over a
// duration, with easing, repeats, back-and-forth turns, chained tweens and an end action.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace tv {

class Tweener;

// (start, end, progress 0..1) -> value.
using EasingFunction = float (*)(float start, float end, float value);

// Base of every tween kind. Tweens are made with new and handed to a runner (Tweener::AddTween or
// GameObjectExtension::AddTween), which owns them from then on; a tween given to Next is owned by the
// tween it follows. Their memory comes from a recycling pool, so making and ending tweens in steady
// play does not touch the heap.
class Tween {
public:
    // The object whose tween is ending; set just before an end action runs.
    static inline GameObject* currentGameObject = nullptr;

    Tween(float duration, EasingFunction easeType);
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    // Builders; each returns the tween so calls chain.
    Tween* Repeat(int n) {
        repeatCounter = n;
        return this;
    }
    Tween* Yoyo(int n) {
        yoyoCounter = n;
        return this;
    }
    Tween* EndEvent(std::function<void()> action) {
        endAction = std::move(action);
        return this;
    }
    // Tweens started on the same runner when this one ends, in order; this tween owns them until then.
    Tween* Next(std::initializer_list<Tween*> tweens);
    Tween* Next(Tween* tween) { return Next({tween}); }

    // Captures the start value, rewinds and applies it.
    void Start();
    // One frame step; true when the tween has finished.
    bool update();
    // Takes the end step when the pass is complete; true when the tween has finished.
    bool EndCheck();

    // Exchanges start and end values.
    virtual void Swap() = 0;
    // Applies the value for the current progress.
    virtual void draw() = 0;
    // Captures the start value from the object.
    virtual void Init() = 0;

    // The colour of the runner's object, looked up in the order: UI text, sprite renderer, UI image,
    // world text label. (0, 0, 0, 0) and no effect when it has none of them.
    Color GetColor() const;
    void SetColor(Color color) const;
    // The same look-up on any object.
    static Color ColorOf(const GameObject& object);
    static void SetColorOf(GameObject& object, Color color);
    // The runner's object, or none before the tween is added.
    GameObject* gameObject() const;

    // Easing functions; c = end - start, t = value.
    static float linear(float start, float end, float value);
    static float clerp(float start, float end, float value);
    static float spring(float start, float end, float value);
    static float easeInQuad(float start, float end, float value);
    static float easeOutQuad(float start, float end, float value);
    static float easeInOutQuad(float start, float end, float value);
    static float easeInCubic(float start, float end, float value);
    static float easeOutCubic(float start, float end, float value);
    static float easeInOutCubic(float start, float end, float value);
    static float easeParabola(float start, float end, float value);
    static float easeInQuart(float start, float end, float value);
    static float easeOutQuart(float start, float end, float value);
    static float easeInOutQuart(float start, float end, float value);
    static float easeInQuint(float start, float end, float value);
    static float easeOutQuint(float start, float end, float value);
    static float easeInOutQuint(float start, float end, float value);
    static float easeInSine(float start, float end, float value);
    static float easeOutSine(float start, float end, float value);
    static float easeInOutSine(float start, float end, float value);
    static float easeInExpo(float start, float end, float value);
    static float easeOutExpo(float start, float end, float value);
    static float easeInOutExpo(float start, float end, float value);
    static float easeInCirc(float start, float end, float value);
    static float easeOutCirc(float start, float end, float value);
    static float easeInOutCirc(float start, float end, float value);
    static float easeInBounce(float start, float end, float value);
    static float easeOutBounce(float start, float end, float value);
    static float easeInOutBounce(float start, float end, float value);
    static float easeInBack(float start, float end, float value);
    static float easeOutBack(float start, float end, float value);
    static float easeInOutBack(float start, float end, float value);
    static float easeInElastic(float start, float end, float value);
    static float easeOutElastic(float start, float end, float value);
    static float easeInOutElastic(float start, float end, float value);
    // A decaying shake: 0 at value 0 and 1. Not an easing function.
    static float punch(float amplitude, float value);

    // Blocks the pool holds for reuse, and blocks handed out and not yet returned.
    static size_t PooledBlocks();
    static size_t LiveBlocks();

    Tweener* tweener = nullptr;
    EasingFunction ease = &Tween::linear;
    float _progressTime = 0.0f;
    float _duration = 0.0f;
    float delay0_1 = 0.0f;
    std::function<void()> endAction;
    int repeatCounter = 0;
    int yoyoCounter = 0;
    bool bSwap = false;
    bool bPause = false;

    // The first tween of `next`; the others follow through nextSibling.
    Tween* next = nullptr;
    Tween* nextSibling = nullptr;

protected:
    float Ease(float start, float end) const { return ease(start, end, delay0_1); }

private:
    friend class Tweener;
    bool EndStep();
};

// A tween over one value type T: 64-bit integer, float, colour, 3D vector or object reference.
template <class T>
class TweenT : public Tween {
public:
    using Tween::Tween;

    void Swap() override {
        T held = _start;
        _start = _end;
        _end = held;
    }

    T _start{};
    T _end{};
    T _current{};
};

} // namespace tv
