/*
 * Implements the life of a tween: its pooled memory, its clock, its ending and the curves it can
 * follow. Start captures the start value through Init and draws it; update then adds the frame
 * time, turns it into a progress from 0 to 1 and draws again. At full progress EndStep chooses
 * between turning back, repeating and finishing. Subclasses supply Init, draw and Swap, and reach
 * their object through the runner, so a tween must join one before it can affect anything.
 */
#include "toolkit/Tween.h"

#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "toolkit/Tweener.h"

#include <array>
#include <cmath>
#include <new>

namespace tv {

namespace {

// Tween blocks are recycled by size class, so a tween made after warm-up reuses a freed block. Tweens
// live on the main thread only, like the scene that runs them.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 24; // up to 384 bytes; larger kinds go to the heap

// The link is stored inside the freed block itself, so the free lists need no memory of their own;
// the smallest block, 16 bytes, has room for it.
struct FreeBlock {
    FreeBlock* next;
};

// free[c] heads the list of idle blocks of (c + 1) * 16 bytes. live also counts the large blocks
// that bypass the lists, while pooled does not.
struct TweenPool {
    std::array<FreeBlock*, kClasses> free{};
    size_t pooled = 0;
    size_t live = 0;
};

TweenPool& Pool() {
    static TweenPool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) {
    // Rounds up to whole grains, counted from 0: 100 bytes need 7 grains, so class 6 with 112-byte
    // blocks. 384 bytes give class 23, the last one pooled.
    return (size + kGrain - 1) / kGrain - 1;
}

constexpr float kTwoPi = 2.0f * kPi;

// Four arcs of one parabola, each shifted to its own low point. The first climbs from 0 to 1, the
// others dip to 0.75, 0.9375 and 0.984375 and return to 1. At t = 1 the last adds 0.015625 to
// 0.984375.
float Bounce(float t) {
    if (t < 1.0f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

} // namespace

void* Tween::operator new(std::size_t size) {
    TweenPool& pool = Pool();
    ++pool.live;
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        return ::operator new(size);
    }
    if (FreeBlock* block = pool.free[c]) {
        pool.free[c] = block->next;
        --pool.pooled;
        return block;
    }
    // Allocates the full class size, not the requested one, because a larger kind of the same
    // class may reuse the block later.
    return ::operator new((c + 1) * kGrain);
}

// size must match the one given to operator new, or the block joins the wrong list. The virtual
// destructor ensures this when a derived tween is deleted through a Tween pointer.
void Tween::operator delete(void* block, std::size_t size) {
    if (!block) {
        return;
    }
    TweenPool& pool = Pool();
    --pool.live;
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[c];
    pool.free[c] = freed;
    ++pool.pooled;
}

size_t Tween::PooledBlocks() {
    return Pool().pooled;
}

size_t Tween::LiveBlocks() {
    return Pool().live;
}

Tween::Tween(float duration, EasingFunction easeType)
    : ease(easeType ? easeType : &Tween::linear), _duration(duration) {}

Tween::~Tween() {
    // Deletes the tweens still chained here, and through their own destructors whatever follows
    // them. The sibling link is read first because it is gone after the delete.
    for (Tween* t = next; t;) {
        Tween* following = t->nextSibling;
        delete t;
        t = following;
    }
}

// Replaces the chain rather than extending it: tweens from an earlier call are deleted first, so
// none of them may be passed in again. Null entries are skipped.
Tween* Tween::Next(std::initializer_list<Tween*> tweens) {
    for (Tween* t = next; t;) {
        Tween* following = t->nextSibling;
        delete t;
        t = following;
    }
    next = nullptr;
    // tail points at the link to fill next, which keeps the given order without a special case for
    // the first tween.
    Tween** tail = &next;
    for (Tween* t : tweens) {
        if (!t) {
            continue;
        }
        t->nextSibling = nullptr;
        *tail = t;
        tail = &t->nextSibling;
    }
    return this;
}

void Tween::Start() {
    // Init must come before draw, which interpolates from the value Init captures.
    Init();
    _progressTime = 0.0f;
    delay0_1 = 0.0f;
    draw();
}

bool Tween::update() {
    if (bPause) {
        return false;
    }
    if (_duration > 0.0f) {
        _progressTime += Time::deltaTime();
        // Clamped so that the last draw lands on progress 1 exactly: with a duration of 0.5 and
        // frames of 0.2, progress runs 0.4, 0.8, 1. The excess time is dropped.
        delay0_1 = Mathf::Clamp01(_progressTime / _duration);
    } else {
        // A duration of zero or less completes its pass in one update and avoids the division.
        delay0_1 = 1.0f;
    }
    draw();
    return EndCheck();
}

bool Tween::EndCheck() {
    return delay0_1 >= 1.0f ? EndStep() : false;
}

bool Tween::EndStep() {
    // Turns come before repeats, and the counter drops only when a backward pass begins. Yoyo(1)
    // plays forward and back; Yoyo(2) plays that pair twice, four passes in all.
    if (yoyoCounter != 0) {
        Swap();
        _progressTime = 0.0f;
        if (bSwap) {
            bSwap = false;
        } else {
            bSwap = true;
            --yoyoCounter;
        }
        return false;
    }
    // Repeat(2) without turns plays three passes. Init is not called again, so a repeat uses the
    // values already held. A negative count moves away from zero and keeps repeating.
    if (repeatCounter != 0) {
        --repeatCounter;
        _progressTime = 0.0f;
        return false;
    }
    // The chained tweens leave this one's ownership as they join the runner.
    while (Tween* t = next) {
        // Unlinked before the hand-over, so this tween's destructor cannot delete a tween the
        // runner now owns.
        next = t->nextSibling;
        t->nextSibling = nullptr;
        if (tweener) {
            tweener->AddTween(t);
        } else {
            delete t;
        }
    }
    if (endAction) {
        // The action takes no argument, so it learns its object from here. The chained tweens have
        // already been handed over when it runs.
        currentGameObject = gameObject();
        endAction();
    }
    return true;
}

GameObject* Tween::gameObject() const {
    return tweener ? tweener->gameObject() : nullptr;
}

Color Tween::GetColor() const {
    GameObject* o = gameObject();
    return o ? ColorOf(*o) : Color::Clear();
}

void Tween::SetColor(Color color) const {
    if (GameObject* o = gameObject()) {
        SetColorOf(*o, color);
    }
}

// The order of lookup must match SetColorOf, or an object with two of these components would be
// read from one and written to the other.
Color Tween::ColorOf(const GameObject& o) {
    if (auto* text = o.GetComponent<Text>()) {
        return text->color;
    }
    if (auto* sprite = o.GetComponent<SpriteRenderer>()) {
        return sprite->color;
    }
    if (auto* image = o.GetComponent<Image>()) {
        return image->color;
    }
    if (auto* label = o.GetComponent<TextLabel>()) {
        return label->color;
    }
    return Color::Clear();
}

void Tween::SetColorOf(GameObject& o, Color color) {
    if (auto* text = o.GetComponent<Text>()) {
        text->color = color;
    } else if (auto* sprite = o.GetComponent<SpriteRenderer>()) {
        sprite->color = color;
    } else if (auto* image = o.GetComponent<Image>()) {
        image->color = color;
    } else if (auto* label = o.GetComponent<TextLabel>()) {
        label->color = color;
    }
}

// ---- easing ----

float Tween::linear(float start, float end, float value) {
    // Clamps its input, unlike most of the curves below, which rely on receiving progress within 0
    // to 1.
    return start + (end - start) * Mathf::Clamp01(value);
}

// Interpolates angles in degrees the short way round. From 350 to 10 it adds 20 and ends at 370,
// the same direction as 10; from 10 to 350 it subtracts 20 and ends at -10.
float Tween::clerp(float start, float end, float value) {
    const float d = end - start;
    if (d < -180.0f) {
        return start + (360.0f - start + end) * value;
    }
    if (d > 180.0f) {
        return start - (360.0f - end + start) * value;
    }
    return start + d * value;
}

// Overshoots and settles: at 0.5 it is already about 1.36 of the way. The fade factor reaches 0 at
// value 1, which leaves exactly the end value.
float Tween::spring(float start, float end, float value) {
    const float v = Mathf::Clamp01(value);
    const float fade = 1.4f - 1.4f * v;
    const float shaped =
        (1.0f + 1.1f * (1.0f - v)) * (v + std::sin(kPi * v * (3.3f * v * v * v + 0.15f)) * fade * fade);
    return start + (end - start) * shaped;
}

float Tween::easeInQuad(float start, float end, float t) {
    return (end - start) * t * t + start;
}

float Tween::easeOutQuad(float start, float end, float t) {
    return -(end - start) * t * (t - 2.0f) + start;
}

float Tween::easeInOutQuad(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return c / 2.0f * u * u + start;
    }
    return -c / 2.0f * ((u - 1.0f) * (u - 3.0f) - 1.0f) + start;
}

float Tween::easeInCubic(float start, float end, float t) {
    return (end - start) * t * t * t + start;
}

float Tween::easeOutCubic(float start, float end, float t) {
    // Shifted to run from -1 to 0, so the curve flattens as it reaches the end: t = 0.5 gives 1 -
    // 0.125 = 0.875.
    t -= 1.0f;
    return (end - start) * (t * t * t + 1.0f) + start;
}

float Tween::easeInOutCubic(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return c / 2.0f * u * u * u + start;
    }
    u -= 2.0f;
    return c / 2.0f * (u * u * u + 2.0f) + start;
}

// Reaches end at t = 0.5 and is back at start at t = 1, so a tween using it finishes where it
// began.
float Tween::easeParabola(float start, float end, float t) {
    const float k = 2.0f * t - 1.0f;
    return end - (end - start) * k * k;
}

float Tween::easeInQuart(float start, float end, float t) {
    return (end - start) * t * t * t * t + start;
}

float Tween::easeOutQuart(float start, float end, float t) {
    t -= 1.0f;
    // An even power loses the sign of the shifted t, hence the negated form here where the cubic
    // and quintic curves add 1.
    return -(end - start) * (t * t * t * t - 1.0f) + start;
}

float Tween::easeInOutQuart(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return c / 2.0f * u * u * u * u + start;
    }
    u -= 2.0f;
    return -c / 2.0f * (u * u * u * u - 2.0f) + start;
}

float Tween::easeInQuint(float start, float end, float t) {
    return (end - start) * t * t * t * t * t + start;
}

float Tween::easeOutQuint(float start, float end, float t) {
    t -= 1.0f;
    return (end - start) * (t * t * t * t * t + 1.0f) + start;
}

float Tween::easeInOutQuint(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return c / 2.0f * u * u * u * u * u + start;
    }
    u -= 2.0f;
    return c / 2.0f * (u * u * u * u * u + 2.0f) + start;
}

float Tween::easeInSine(float start, float end, float t) {
    const float c = end - start;
    return -c * std::cos(t * (kPi / 2.0f)) + c + start;
}

float Tween::easeOutSine(float start, float end, float t) {
    return (end - start) * std::sin(t * (kPi / 2.0f)) + start;
}

float Tween::easeInOutSine(float start, float end, float t) {
    return -(end - start) / 2.0f * (std::cos(kPi * t) - 1.0f) + start;
}

float Tween::easeInExpo(float start, float end, float t) {
    // The distance covered doubles with every tenth of t; half way through it is 1/32 of the
    // change.
    return (end - start) * std::exp2(10.0f * (t - 1.0f)) + start;
}

float Tween::easeOutExpo(float start, float end, float t) {
    return (end - start) * (1.0f - std::exp2(-10.0f * t)) + start;
}

float Tween::easeInOutExpo(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return c / 2.0f * std::exp2(10.0f * (u - 1.0f)) + start;
    }
    u -= 1.0f;
    return c / 2.0f * (2.0f - std::exp2(-10.0f * u)) + start;
}

float Tween::easeInCirc(float start, float end, float t) {
    // t must stay within -1 to 1, or the square root has a negative argument and yields NaN. For t
    // = 0.6 the result is 1 - 0.8 = 0.2 of the way.
    return -(end - start) * (std::sqrt(1.0f - t * t) - 1.0f) + start;
}

float Tween::easeOutCirc(float start, float end, float t) {
    t -= 1.0f;
    return (end - start) * std::sqrt(1.0f - t * t) + start;
}

float Tween::easeInOutCirc(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return -c / 2.0f * (std::sqrt(1.0f - u * u) - 1.0f) + start;
    }
    u -= 2.0f;
    return c / 2.0f * (std::sqrt(1.0f - u * u) + 1.0f) + start;
}

float Tween::easeOutBounce(float start, float end, float t) {
    return (end - start) * Bounce(t) + start;
}

float Tween::easeInBounce(float start, float end, float t) {
    const float c = end - start;
    // The out curve played backwards and upside down, run from 0 to c so that start is added once.
    return c - easeOutBounce(0.0f, c, 1.0f - t) + start;
}

float Tween::easeInOutBounce(float start, float end, float t) {
    const float c = end - start;
    if (t < 0.5f) {
        return easeInBounce(0.0f, c, 2.0f * t) * 0.5f + start;
    }
    return easeOutBounce(0.0f, c, 2.0f * t - 1.0f) * 0.5f + c * 0.5f + start;
}

float Tween::easeInBack(float start, float end, float t) {
    // The constants differ by 1, so t = 1 gives the full change. Below t of about 0.63 the bracket
    // is negative and the value pulls back behind start, by about 0.088 of the change at t = 0.5.
    return (end - start) * t * t * (2.70158f * t - 1.70158f) + start;
}

float Tween::easeOutBack(float start, float end, float t) {
    t -= 1.0f;
    return (end - start) * (t * t * (2.70158f * t + 1.70158f) + 1.0f) + start;
}

float Tween::easeInOutBack(float start, float end, float t) {
    const float c = end - start;
    float u = 2.0f * t;
    if (u < 1.0f) {
        return c / 2.0f * u * u * (3.5949094f * u - 2.5949094f) + start;
    }
    u -= 2.0f;
    return c / 2.0f * (u * u * (3.5949094f * u + 2.5949094f) + 2.0f) + start;
}

float Tween::easeInElastic(float start, float end, float t) {
    const float c = end - start;
    // The wave is not zero at t = 0, so both ends are returned directly. Exact comparison works
    // because progress is clamped to these values.
    if (t == 0.0f) {
        return start;
    }
    if (t == 1.0f) {
        return end;
    }
    const float w = t - 1.0f;
    return start - c * std::exp2(10.0f * w) * std::sin((w - 0.075f) * kTwoPi / 0.3f);
}

float Tween::easeOutElastic(float start, float end, float t) {
    const float c = end - start;
    if (t == 0.0f) {
        return start;
    }
    if (t == 1.0f) {
        return end;
    }
    return start + c + c * std::exp2(-10.0f * t) * std::sin((t - 0.075f) * kTwoPi / 0.3f);
}

float Tween::easeInOutElastic(float start, float end, float t) {
    const float c = end - start;
    const float u = 2.0f * t;
    if (t == 0.0f) {
        return start;
    }
    if (u == 2.0f) {
        return end;
    }
    const float w = u - 1.0f;
    if (u < 1.0f) {
        return start - c / 2.0f * std::exp2(10.0f * w) * std::sin((w - 0.075f) * kTwoPi / 0.3f);
    }
    return start + c + c / 2.0f * std::exp2(-10.0f * w) * std::sin((w - 0.075f) * kTwoPi / 0.3f);
}

float Tween::punch(float amplitude, float value) {
    if (value == 0.0f || value == 1.0f) {
        return 0.0f;
    }
    // A sine of period 0.3 whose height halves with every tenth of value. The wave is not at zero
    // when value is 1, hence the direct return above.
    return amplitude * std::exp2(-10.0f * value) * std::sin(kTwoPi * value / 0.3f);
}

} // namespace tv
