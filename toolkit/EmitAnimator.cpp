/*
 * Plays coin showers in which pooled sprites fly to a target, either a whole batch at once or one
 * idle coin per call. Start runs a sequence that fills tempObj over several frames, and Play draws
 * on whatever coins that list holds by then. Each flight is a set of tweens whose end event puts
 * the coin back to rest, parked far away or deactivated, so the same objects serve the next call.
 */
#include "toolkit/EmitAnimator.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/random/Random.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"
#include "toolkit/Tweener.h"

namespace tv {

namespace {

constexpr int kCoinsPerFrame = 7;
constexpr float kSpreadSpinTime = 6.0f;
constexpr float kSpreadShrink = 0.4f;
constexpr float kDirectSmall = 0.3f;

Transform* CoinParent(const Ref<GameObject>& trCoins, Transform& fallback) {
    GameObject* parent = trCoins.Get();
    return parent ? &parent->transform() : &fallback;
}

// Makes coins from the template under the parent, seven a frame, until there are `count`.
Coroutine MakeCoins(Ref<GameObject> emitObj, Ref<GameObject> trCoins, Transform* fallback, int count,
                    bool inactive, std::vector<Ref<GameObject>>* coins, bool* done) {
    coins->reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        // The template is resolved on every pass because frames go by between batches. If it is
        // gone, the coins made so far stay in the list and done is left unset.
        GameObject* source = emitObj.Get();
        if (!source) {
            Log::Error("EmitAnimator: null emitObj!!");
            co_return;
        }
        GameObject* coin = source->scene().Instantiate(*source, CoinParent(trCoins, *fallback));
        coin->transform().SetLocalPosition({0.0f, EmitAnimator::kParkDistance, 0.0f});
        if (inactive) {
            coin->SetActive(false);
        }
        coins->emplace_back(coin);
        // Waits after i = 6, 13, 20 and so on, so 20 coins arrive as 7, 7 and 6. The wait after
        // the loop keeps done at least a frame behind the last coin, and applies even to a count
        // of zero.
        if (i % kCoinsPerFrame == kCoinsPerFrame - 1) {
            co_await NextFrame{};
        }
    }
    co_await NextFrame{};
    *done = true;
}

} // namespace

float FloatRange::Sample(RandomSource& source) const {
    return RandomDraw::Range(source, min, max);
}

// ---- EmitAnimator ----

EmitAnimator::EmitAnimator(const EmitAnimator& other)
    : Behaviour(other), emitObj(other.emitObj), trCoins(other.trCoins), target(other.target),
      Counter(other.Counter), spreadSize(other.spreadSize), spreadTime(other.spreadTime),
      holdTime(other.holdTime), moveTime(other.moveTime), rotateAngle(other.rotateAngle),
      startEffect(other.startEffect), endEffect(other.endEffect), aniType(other.aniType),
      TrCoinEffectPos(other.TrCoinEffectPos), TrSimCoinEffect(other.TrSimCoinEffect),
      SIMCITY_REWARD_NO(other.SIMCITY_REWARD_NO) {}

void EmitAnimator::Start() {
    StartCoroutine(Pooling());
}

// Not a coroutine itself, so the start effect is hidden as soon as this is called. The sequence it
// returns writes through pointers to this emitter's members, which must outlive it.
Coroutine EmitAnimator::Pooling() {
    if (GameObject* effect = startEffect.Get()) {
        effect->SetActive(false);
    }
    return MakeCoins(emitObj, trCoins, &transform(), Counter, false, &tempObj, &pooled_);
}

// Leaves out untouched on failure, so callers can keep an earlier value. The negative test comes
// first because the cast would wrap it.
bool EmitAnimator::PointOf(const std::vector<Ref<GameObject>>& points, int index, Vector3& out) const {
    if (index < 0 || static_cast<size_t>(index) >= points.size() || !points[static_cast<size_t>(index)]) {
        Log::Error("EmitAnimator: no coin point " + std::to_string(index) + "!!");
        return false;
    }
    out = points[static_cast<size_t>(index)]->transform().position();
    return true;
}

// Picks start and target, then launches the coins. isDown wins over the type and runs from point 0
// to point 1. A type without a branch has no start point and keeps the previous target.
void EmitAnimator::Play(bool isDown, RewardType type) {
    Vector3 from{};
    bool hasFrom = false;
    Vector3 to{};
    if (isDown) {
        hasFrom = PointOf(TrCoinEffectPos, 0, from);
        if (PointOf(TrCoinEffectPos, 1, to)) {
            target = to;
        }
    } else if (type == RewardType::DOUBLE_REWARD_COIN) {
        hasFrom = PointOf(TrCoinEffectPos, 3, from);
        if (PointOf(TrCoinEffectPos, 2, to)) {
            target = to;
        }
    } else if (type == RewardType::SIMCITY_COIN) {
        hasFrom = PointOf(TrSimCoinEffect, SIMCITY_REWARD_NO, from);
        if (PointOf(TrCoinEffectPos, 0, to)) {
            target = to;
        }
    }
    if (GameObject* effect = startEffect.Get()) {
        if (hasFrom) {
            effect->transform().SetPosition(from);
        }
        effect->SetActive(true);
    }
    // Must precede the cast below, where -1 would become the largest size_t.
    if (Counter < 1) {
        return;
    }
    // Play may come before the pool is full: with Counter at 20 and one batch made, 7 coins fly.
    const size_t count = std::min(static_cast<size_t>(Counter), tempObj.size());
    // The end events hold the id rather than this, so one that fires after the emitter is
    // destroyed resolves to nothing.
    const ObjectId self = gameObject()->id();
    for (size_t i = 0; i < count; ++i) {
        GameObject* coin = tempObj[i].Get();
        if (!coin) {
            continue;
        }
        const Vector2 scatter = RandomDraw::InsideUnitCircle(random_) * spreadSize;
        const int index = static_cast<int>(i);
        // A coin still in flight from the last shower starts over.
        GameObjectExtension::KillTween(coin);
        if (aniType == EmitType::SPREAD) {
            const float t = spreadTime.Sample(random_);
            if (hasFrom) {
                coin->transform().SetPosition(from);
            }
            coin->transform().SetLocalScale(Vector3::One());
            auto* shrink = new TweenScale(Vector3::One() * kSpreadShrink, moveTime, &Tween::easeInSine);
            shrink->EndEvent([self, index, isDown] {
                if (GameObject* o = ObjectRegistry::Resolve(self)) {
                    if (auto* emitter = o->GetComponent<EmitAnimator>()) {
                        emitter->Land(index, isDown);
                    }
                }
            });
            // The delay of 0.8 * t starts the flight before the scatter has finished: for t = 0.5
            // it begins at 0.4 seconds, and the two overlap for 0.1.
            GameObjectExtension::AddTween(
                coin, {new TweenRotate(0.0f, 0.0f, rotateAngle.Sample(random_), kSpreadSpinTime),
                       new TweenMoveTo(Vector3(scatter), t, &Tween::easeInOutSine),
                       (new TweenDelay(0.8f * t))
                           ->Next({new TweenMove(target, moveTime, &Tween::easeInSine), shrink})});
        } else {
            Vector3 start{};
            if (PointOf(TrCoinEffectPos, 0, start)) {
                coin->transform().SetPosition(start);
            }
            coin->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
            // The control point of the curve, halfway between emitter and target and then moved by
            // the scatter. With the emitter at the origin, target (10, 0), scatter (1, 2) and a
            // parent scale of 0.5, it is (5.5, 1).
            const Vector3 mid =
                (target + transform().position()) * 0.5f + LocalToWorldOffset(Vector3(scatter));
            auto* shrink =
                new TweenScale(Vector3::One() * kDirectSmall, moveTime * 0.5f, &Tween::easeInCubic);
            // Parked for the next shower rather than destroyed, so a second shower finds its coins.
            shrink->EndEvent([self, index] {
                if (GameObject* o = ObjectRegistry::Resolve(self)) {
                    if (auto* emitter = o->GetComponent<EmitAnimator>()) {
                        emitter->Land(index, false);
                    }
                }
            });
            // The zero-length step sets the scale to 0.3 once the hold is over. Half of moveTime
            // then grows the coin to full size and the other half shrinks it, so Land runs as the
            // curve ends.
            Tween* grow = (new TweenScale(Vector3::One() * kDirectSmall, 0.0f, &Tween::easeOutCubic))
                              ->Next((new TweenScale(Vector3::One(), moveTime * 0.5f, &Tween::easeOutCubic))
                                         ->Next(shrink));
            GameObjectExtension::AddTween(
                coin, (new TweenDelay(holdTime.Sample(random_)))
                          ->Next({new TweenRotate(0.0f, 0.0f, rotateAngle.Sample(random_), moveTime),
                                  new TweenBezier(target, mid, moveTime), grow}));
        }
    }
}

void EmitAnimator::Land(int index, bool down) {
    if (GameObject* effect = startEffect.Get()) {
        effect->SetActive(false);
    }
    if (index < 0 || static_cast<size_t>(index) >= tempObj.size()) {
        return;
    }
    GameObject* coin = tempObj[static_cast<size_t>(index)].Get();
    if (!coin) {
        return;
    }
    // Made before the coin is parked, while its position is still the landing point.
    if (GameObject* effect = endEffect.Get()) {
        gameObject()->scene().Instantiate(*effect, coin->transform().position(), Quaternion::Identity(),
                                          &transform());
    }
    // The tracks still running (the spin, a curve a frame behind the scale) would pull it back.
    GameObjectExtension::KillTween(coin);
    coin->transform().SetLocalPosition({0.0f, down ? -kParkDistance : kParkDistance, 0.0f});
}

Vector3 EmitAnimator::LocalToWorldOffset(Vector3 local) const {
    GameObject* parent = trCoins.Get();
    if (!parent) {
        return local;
    }
    return Vector3::Scale(local, parent->transform().lossyScale());
}

// ---- EmitAnimator2 ----

EmitAnimator2::EmitAnimator2(const EmitAnimator2& other)
    : Behaviour(other), emitObj(other.emitObj), trCoins(other.trCoins), target(other.target),
      Counter(other.Counter), moveTime(other.moveTime), rotateAngle(other.rotateAngle),
      TrCoinEffectPos(other.TrCoinEffectPos) {}

void EmitAnimator2::Start() {
    StartCoroutine(Pooling());
}

Coroutine EmitAnimator2::Pooling() {
    return MakeCoins(emitObj, trCoins, &transform(), Counter, true, &tempObj, &pooled_);
}

// A coin counts as in flight while it carries a Tweener, the same test Play uses to find an idle
// one.
int EmitAnimator2::busyCount() const {
    int busy = 0;
    for (const Ref<GameObject>& coin : tempObj) {
        if (coin && Tweener::Of(coin.Get())) {
            ++busy;
        }
    }
    return busy;
}

void EmitAnimator2::Play(float x, float y) {
    if (TrCoinEffectPos.size() > 2 && TrCoinEffectPos[2]) {
        target = TrCoinEffectPos[2]->transform().position();
    } else {
        Log::Error("EmitAnimator2: no coin point 2!!");
    }
    if (Counter <= 0) {
        return;
    }
    GameObject* coin = nullptr;
    for (const Ref<GameObject>& c : tempObj) {
        if (c && !Tweener::Of(c.Get())) {
            coin = c.Get();
            break;
        }
    }
    // Also the case while the pool is still empty; the request is dropped, not queued.
    if (!coin) {
        return;
    }
    coin->SetActive(true);
    const Vector3 start{x, y, coin->transform().position().z};
    coin->transform().SetPosition(start);
    coin->transform().SetLocalScale(Vector3::One());
    Ref<GameObject> flying(coin);
    auto* spin = new TweenRotate(0.0f, 0.0f, rotateAngle.Sample(random_), moveTime);
    // The spin lasts as long as the path, so its end switches the coin off on arrival. The Ref is
    // checked in case the coin was destroyed meanwhile.
    spin->EndEvent([flying] {
        if (GameObject* c = flying.Get()) {
            c->SetActive(false);
        }
    });
    // With the control point at the midpoint the curve is a straight line: from (0, 0) to (4, 2)
    // it passes through (2, 1).
    GameObjectExtension::AddTween(coin, {new TweenBezier(target, (start + target) * 0.5f, moveTime), spin});
}

} // namespace tv
