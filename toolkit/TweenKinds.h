// The tween kinds: waits, fades, colours, scales, moves, curves, turns, counting texts and fills.
#pragma once

#include "toolkit/Tween.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tv {

class Image;
class Text;
class TextLabel;

// A pure wait, for end actions and chains.
class TweenDelay : public TweenT<float> {
public:
    explicit TweenDelay(float duration) : TweenT<float>(duration, nullptr) {}
    void Init() override {}
    void draw() override {}
};

// Fades the object's colour alpha; the active children each get their own fade from their own alpha.
class TweenAlpha : public TweenT<float> {
public:
    // From alpha a to b; a start of -1 means the current alpha.
    TweenAlpha(float a, float b, float duration, EasingFunction easeType = nullptr);
    // From the current alpha to a.
    TweenAlpha(float a, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;

private:
    Color color_{};
    bool targetOnly_ = false;
};

// Blends the object's colour to a target; the active children each blend to the same target.
class TweenColor : public TweenT<Color> {
public:
    TweenColor(Color target, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;
};

// Local scale to an absolute target.
class TweenScale : public TweenT<Vector3> {
public:
    TweenScale(float x, float y, float z, float duration, EasingFunction easeType = nullptr)
        : TweenScale(Vector3{x, y, z}, duration, easeType) {}
    TweenScale(Vector3 target, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;
};

// Local scale to the current scale times a factor per axis.
class TweenScaleTo : public TweenScale {
public:
    TweenScaleTo(float x, float y, float z, float duration, EasingFunction easeType = nullptr);
    void Init() override;

private:
    Vector3 factor_;
};

// Pops in: from almost nothing to scale 1 with a springy overshoot.
class TweenPop : public TweenScale {
public:
    explicit TweenPop(float duration);
    void Init() override;
};

// World position to a target.
class TweenMove : public TweenT<Vector3> {
public:
    TweenMove(float x, float y, float z, float duration, EasingFunction easeType = nullptr)
        : TweenMove(Vector3{x, y, z}, duration, easeType) {}
    TweenMove(Vector3 target, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;
};

// Local position by an offset from where the object is when the tween starts.
class TweenMoveTo : public TweenT<Vector3> {
public:
    TweenMoveTo(float x, float y, float z, float duration, EasingFunction easeType = nullptr)
        : TweenMoveTo(Vector3{x, y, z}, duration, easeType) {}
    TweenMoveTo(Vector3 offset, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;

private:
    Vector3 offset_;
};

// Local position to an absolute target.
class TweenMoveLocal : public TweenT<Vector3> {
public:
    TweenMoveLocal(float x, float y, float z, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;
};

// World position along a quadratic Bezier curve from the start through the pull of mid to end.
class TweenBezier : public TweenT<Vector3> {
public:
    TweenBezier(Vector3 end, Vector3 mid, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;

private:
    Vector3 mid_;
};

// Turns by an offset in degrees from the current world angles.
class TweenRotate : public TweenT<Vector3> {
public:
    TweenRotate(float x, float y, float z, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;

protected:
    Vector3 angles_;
};

// Turns to absolute world angles in degrees.
class TweenRotateTo : public TweenRotate {
public:
    using TweenRotate::TweenRotate;
    void Init() override;
};

// A hop: x and z move linearly by the offset, y rises to the end height at mid-time and comes back.
class TweenParabola : public TweenT<Vector3> {
public:
    TweenParabola(float x, float y, float z, float duration);
    void Init() override;
    void draw() override;

private:
    Vector3 offset_;
};

// Counts a UI text (or a world text label) from start to to.
class TweenText : public TweenT<int64_t> {
public:
    using Converter = std::function<std::string(int64_t)>;
    // Without a converter the number shows with thousands separators.
    TweenText(int64_t start, int64_t to, Converter stringConvert, float duration,
              EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;

private:
    Converter convert_;
    Text* text_ = nullptr;
    TextLabel* label_ = nullptr;
};

// Runs a UI image's fill amount to a value.
class TweenSlide : public TweenT<float> {
public:
    TweenSlide(float to, float duration, EasingFunction easeType = nullptr);
    void Init() override;
    void draw() override;

private:
    Image* image_ = nullptr;
};

} // namespace tv
