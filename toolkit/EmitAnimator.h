// Coin emitters: showers of pooled coin sprites that fly from where gold came from to a gold counter.
#pragma once

#include "platform/core/Behaviour.h"
#include "platform/random/RandomSource.h"

#include <vector>

namespace tv {

// How a shower of EmitAnimator moves its coins.
enum class EmitType { SPREAD = 0, DIRECT = 1 };

// The kinds of reward a shower plays for; the values are the reward effector's.
enum class RewardType { SIMCITY_COIN = 0, GAMECLEAR_COIN = 1, DOUBLE_REWARD_COIN = 2 };

// A range [min, max] sampled uniformly.
struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
    float Sample(RandomSource& source) const;
};

// Scatters Counter coins at once and flies them to a target. The coins are made once, parked far out
// of sight, and reused by every shower. Scatter, timing and spin come from the emitter's own generator,
// so a shower never shifts the draws a seeded run makes for its course.
class EmitAnimator : public Behaviour {
public:
    // Where parked coins wait, straight up (or down after a shower towards a point below).
    static constexpr float kParkDistance = 1000000.0f;

    EmitAnimator() = default;
    // A copy makes its own coins.
    EmitAnimator(const EmitAnimator& other);

    // Runs the set-up sequence that makes the coins.
    void Start() override;

    void Target(Vector3 point) { target = point; }
    // One shower of Counter coins for a reward of the given type.
    void Play(bool isDown, RewardType type);

    // Coins that exist so far (the set-up makes seven a frame).
    size_t coinCount() const { return tempObj.size(); }
    bool pooled() const { return pooled_; }

    Ref<GameObject> emitObj;
    Ref<GameObject> trCoins;
    Vector3 target{};
    int Counter = 0;
    float spreadSize = 3.5f;
    FloatRange spreadTime{0.5f, 0.8f};
    FloatRange holdTime{0.4f, 1.2f};
    float moveTime = 1.0f;
    FloatRange rotateAngle{-2000.0f, 2000.0f};
    Ref<GameObject> startEffect;
    // A template: one is made where each coin lands.
    Ref<GameObject> endEffect;
    EmitType aniType = EmitType::SPREAD;
    std::vector<Ref<GameObject>> tempObj;

    // The lobby's coin-flight points: 0 the lobby gold counter, 1 a point below it, 2 the clear screen's
    // gold counter, 3 where double-reward coins start; and one start point per castle building.
    std::vector<Ref<GameObject>> TrCoinEffectPos;
    std::vector<Ref<GameObject>> TrSimCoinEffect;
    // The castle building being collected, for SIMCITY_COIN showers.
    int SIMCITY_REWARD_NO = 0;

private:
    Coroutine Pooling();
    bool PointOf(const std::vector<Ref<GameObject>>& points, int index, Vector3& out) const;
    void PlaySpread(bool isDown, RewardType type);
    void PlayDirect();
    // A coin's flight is over: the start effect goes, an end effect shows, and the coin is parked.
    void Land(int index, bool down);
    Vector3 LocalToWorldOffset(Vector3 local) const;

    bool pooled_ = false;
    Pcg32 random_{0x5EED};
};

// Flies one idle coin per call along a straight path to the clear screen's gold counter.
class EmitAnimator2 : public Behaviour {
public:
    EmitAnimator2() = default;
    EmitAnimator2(const EmitAnimator2& other);

    void Start() override;

    void Target(Vector3 point) { target = point; }
    // Flies the first idle coin from the world point (x, y); nothing when every coin is in flight.
    void Play(float x, float y);

    size_t coinCount() const { return tempObj.size(); }
    bool pooled() const { return pooled_; }
    // Coins in flight now.
    int busyCount() const;

    Ref<GameObject> emitObj;
    Ref<GameObject> trCoins;
    Vector3 target{};
    int Counter = 0;
    float moveTime = 0.6f;
    FloatRange rotateAngle{-2000.0f, 2000.0f};
    std::vector<Ref<GameObject>> tempObj;
    std::vector<Ref<GameObject>> TrCoinEffectPos;

private:
    Coroutine Pooling();
    bool pooled_ = false;
    Pcg32 random_{0xC01};
};

} // namespace tv
