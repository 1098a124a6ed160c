/*
 * Supplies the concrete tweens for colour, scale, position, rotation, counting text and image
 * fill. In Init most read their start value from the object, and those given an offset or factor
 * derive the end value there too; draw eases between the two and writes the result back. Reading
 * at start rather than at construction lets a chained tween continue from where the previous one
 * left the object. The fades also spread to active children by adding new tweens to them.
 */
#include "toolkit/TweenKinds.h"

#include "platform/render/TextLabel.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/Util.h"

#include <cmath>

namespace tv {

namespace {

// Eases the axes separately with the same progress, and does not clamp, so an overshooting curve
// carries the vector past b.
Vector3 EaseVector(EasingFunction ease, Vector3 a, Vector3 b, float t) {
    return {ease(a.x, b.x, t), ease(a.y, b.y, t), ease(a.z, b.z, t)};
}

// World Euler angles in degrees; a 2D scene turns about z only, so x and y read as 0.
Vector3 WorldAngles(const Transform& t) {
    return {0.0f, 0.0f, t.eulerZ()};
}

} // namespace

// ---- TweenAlpha ----

TweenAlpha::TweenAlpha(float a, float b, float duration, EasingFunction easeType)
    : TweenT<float>(duration, easeType) {
    _start = a;
    _end = b;
}

TweenAlpha::TweenAlpha(float a, float duration, EasingFunction easeType) : TweenT<float>(duration, easeType) {
    // -1 stands for "start from the object's current alpha" and is resolved in Init. targetOnly_
    // keeps that choice after Init has overwritten _start.
    _start = -1.0f;
    _end = a;
    targetOnly_ = true;
}

void TweenAlpha::Init() {
    color_ = GetColor();
    // Saved before the marker is resolved, so children receive the start alpha as given and not
    // this object's own.
    const float given = _start;
    if (_start == -1.0f) {
        _start = color_.a;
    }
    GameObject* o = gameObject();
    if (!o) {
        return;
    }
    for (Transform* child : o->transform().children()) {
        // An inactive child is skipped with everything below it, since deeper levels are reached
        // through the child's own Init. The child fades are linear whatever this tween's easing,
        // and do not take over its repeats or end action.
        if (!child->gameObject()->activeSelf()) {
            continue;
        }
        // Given only the target, each child fades from its own alpha.
        Tween* fade = targetOnly_ ? new TweenAlpha(_end, _duration, &Tween::linear)
                                  : new TweenAlpha(given, _end, _duration, &Tween::linear);
        GameObjectExtension::AddTween(child->gameObject(), fade);
    }
}

void TweenAlpha::draw() {
    // Red, green and blue come from the colour captured in Init, so a change made to them during
    // the fade is overwritten.
    SetColor({color_.r, color_.g, color_.b, Ease(_start, _end)});
}

// ---- TweenColor ----

TweenColor::TweenColor(Color target, float duration, EasingFunction easeType)
    : TweenT<Color>(duration, easeType) {
    _end = target;
}

void TweenColor::Init() {
    _start = GetColor();
    GameObject* o = gameObject();
    if (!o) {
        return;
    }
    // Each active child gets its own linear tween to the same target, starting from its own
    // colour, and passes it on to its children in turn.
    for (Transform* child : o->transform().children()) {
        if (child->gameObject()->activeSelf()) {
            GameObjectExtension::AddTween(child->gameObject(),
                                          new TweenColor(_end, _duration, &Tween::linear));
        }
    }
}

void TweenColor::draw() {
    SetColor(
        {Ease(_start.r, _end.r), Ease(_start.g, _end.g), Ease(_start.b, _end.b), Ease(_start.a, _end.a)});
}

// ---- scale ----

TweenScale::TweenScale(Vector3 target, float duration, EasingFunction easeType)
    : TweenT<Vector3>(duration, easeType) {
    _end = target;
}

void TweenScale::Init() {
    if (GameObject* o = gameObject()) {
        _start = o->transform().localScale();
    }
}

void TweenScale::draw() {
    if (GameObject* o = gameObject()) {
        _current = EaseVector(ease, _start, _end, delay0_1);
        o->transform().SetLocalScale(_current);
    }
}

TweenScaleTo::TweenScaleTo(float x, float y, float z, float duration, EasingFunction easeType)
    : TweenScale(Vector3{x, y, z}, duration, easeType), factor_{x, y, z} {}

void TweenScaleTo::Init() {
    TweenScale::Init();
    // Multiplies axis by axis: a start scale of (2, 2, 2) with factors (1.5, 1, 0.5) ends at (3,
    // 2, 1).
    _end = Vector3::Scale(_start, factor_);
}

TweenPop::TweenPop(float duration) : TweenScale(Vector3::One(), duration, &Tween::spring) {}

void TweenPop::Init() {
    // Ignores the object's present scale and grows from almost nothing to a scale of one, with the
    // overshoot of the spring curve.
    _start = {0.0001f, 0.0001f, 0.0001f};
}

// ---- moves ----

TweenMove::TweenMove(Vector3 target, float duration, EasingFunction easeType)
    : TweenT<Vector3>(duration, easeType) {
    _end = target;
}

void TweenMove::Init() {
    if (GameObject* o = gameObject()) {
        _start = o->transform().position();
    }
}

void TweenMove::draw() {
    if (GameObject* o = gameObject()) {
        // World coordinates, unlike the offset, local and hop moves, which work relative to the
        // parent.
        _current = EaseVector(ease, _start, _end, delay0_1);
        o->transform().SetPosition(_current);
    }
}

TweenMoveTo::TweenMoveTo(Vector3 offset, float duration, EasingFunction easeType)
    : TweenT<Vector3>(duration, easeType), offset_(offset) {}

void TweenMoveTo::Init() {
    if (GameObject* o = gameObject()) {
        _start = o->transform().localPosition();
    }
    // The offset is added to the local position found at the start: (1, 2, 0) with offset (3, 0,
    // 0) ends at (4, 2, 0).
    _end = _start + offset_;
}

void TweenMoveTo::draw() {
    if (GameObject* o = gameObject()) {
        _current = EaseVector(ease, _start, _end, delay0_1);
        o->transform().SetLocalPosition(_current);
    }
}

TweenMoveLocal::TweenMoveLocal(float x, float y, float z, float duration, EasingFunction easeType)
    : TweenT<Vector3>(duration, easeType) {
    _end = {x, y, z};
}

void TweenMoveLocal::Init() {
    if (GameObject* o = gameObject()) {
        _start = o->transform().localPosition();
    }
}

void TweenMoveLocal::draw() {
    if (GameObject* o = gameObject()) {
        _current = EaseVector(ease, _start, _end, delay0_1);
        o->transform().SetLocalPosition(_current);
    }
}

TweenBezier::TweenBezier(Vector3 end, Vector3 mid, float duration, EasingFunction easeType)
    : TweenT<Vector3>(duration, easeType), mid_(mid) {
    _end = end;
}

void TweenBezier::Init() {
    if (GameObject* o = gameObject()) {
        _start = o->transform().position();
    }
}

void TweenBezier::draw() {
    GameObject* o = gameObject();
    if (!o) {
        return;
    }
    // Clamped so that an overshooting easing stops at the ends of the curve instead of running
    // beyond them.
    const float s = Mathf::Clamp01(ease(0.0f, 1.0f, delay0_1));
    const float r = 1.0f - s;
    // The three weights sum to 1; at s = 0.5 they are 0.25, 0.5 and 0.25. The path is drawn
    // towards mid_ without generally passing through it.
    _current = _start * (r * r) + mid_ * (2.0f * s * r) + _end * (s * s);
    o->transform().SetPosition(_current);
}

// ---- turns ----

TweenRotate::TweenRotate(float x, float y, float z, float duration, EasingFunction easeType)
    : TweenT<Vector3>(duration, easeType), angles_{x, y, z} {}

void TweenRotate::Init() {
    if (GameObject* o = gameObject()) {
        _start = WorldAngles(o->transform());
    }
    // The sum is not wrapped, so the amount and direction of the turn are kept: 350 plus 20 runs
    // to 370, and an angle of 720 makes two full turns.
    _end = _start + angles_;
}

void TweenRotate::draw() {
    GameObject* o = gameObject();
    if (!o) {
        return;
    }
    const float s = ease(0.0f, 1.0f, delay0_1);
    _current = _start + (_end - _start) * s;
    o->transform().SetRotation(Quaternion::Euler(_current.x, _current.y, _current.z));
}

void TweenRotateTo::Init() {
    if (GameObject* o = gameObject()) {
        _start = WorldAngles(o->transform());
    }
    // Takes the angles as the final ones instead of adding them: from 30 with 90 the end is 90,
    // where TweenRotate would end at 120.
    _end = angles_;
}

// ---- hop ----

TweenParabola::TweenParabola(float x, float y, float z, float duration)
    : TweenT<Vector3>(duration, &Tween::linear), offset_{x, y, z} {}

void TweenParabola::Init() {
    if (GameObject* o = gameObject()) {
        _start = o->transform().localPosition();
    }
    _end = _start + offset_;
}

void TweenParabola::draw() {
    GameObject* o = gameObject();
    if (!o) {
        return;
    }
    const float p = delay0_1;
    // k runs from -1 through 0 to 1, so the height peaks at _end.y half way and returns to
    // _start.y, while x and z travel on evenly. From the origin with offset (4, 2, 0) the object
    // passes (2, 2, 0) and lands at (4, 0, 0).
    const float k = 2.0f * p - 1.0f;
    _current = {Mathf::LerpUnclamped(_start.x, _end.x, p), _end.y - (_end.y - _start.y) * k * k,
                Mathf::LerpUnclamped(_start.z, _end.z, p)};
    o->transform().SetLocalPosition(_current);
}

// ---- counting text ----

TweenText::TweenText(int64_t start, int64_t to, Converter stringConvert, float duration,
                     EasingFunction easeType)
    : TweenT<int64_t>(duration, easeType), convert_(std::move(stringConvert)) {
    _start = start;
    _end = to;
}

void TweenText::Init() {
    if (GameObject* o = gameObject()) {
        text_ = o->GetComponent<Text>();
        // UI text wins over a world label. The component found is kept, so draw need not search
        // again on each frame.
        label_ = text_ ? nullptr : o->GetComponent<TextLabel>();
    }
}

void TweenText::draw() {
    std::string* target = text_ ? &text_->text : label_ ? &label_->text : nullptr;
    if (!target) {
        return;
    }
    const double e = ease(0.0f, 1.0f, delay0_1);
    // Worked out in double, as float cannot hold large counts exactly. The cast drops the
    // fraction: 0 to 999 at a quarter shows 249.
    _current = static_cast<int64_t>((1.0 - e) * static_cast<double>(_start) + e * static_cast<double>(_end));
    if (convert_) {
        *target = convert_(_current);
        return;
    }
    // Without a converter the number is formatted in a stack buffer and assigned straight into the
    // component's string, with no temporary string.
    char buffer[Util::kNumberBufferSize];
    target->assign(buffer, Util::FormatThousands(_current, buffer));
}

// ---- fill ----

TweenSlide::TweenSlide(float to, float duration, EasingFunction easeType)
    : TweenT<float>(duration, easeType) {
    _end = to;
}

void TweenSlide::Init() {
    if (GameObject* o = gameObject()) {
        image_ = o->GetComponent<Image>();
    }
    // Starts from the fill the image has now. Without an image the start is 0 and draw does
    // nothing, yet the tween still runs its time.
    _start = image_ ? image_->fillAmount() : 0.0f;
}

void TweenSlide::draw() {
    if (image_) {
        _current = Ease(_start, _end);
        image_->SetFillAmount(_current);
    }
}

} // namespace tv
