// Coin showers for earned gold: picks the emitter for each kind of reward.
#pragma once

#include "platform/core/Behaviour.h"
#include "toolkit/EmitAnimator.h"

#include <cstdint>
#include <functional>

namespace tv {

class Text;

class RewardEffector : public Behaviour {
public:
    using Type = RewardType;

    // The scene's one effector, set when it wakes.
    static inline RewardEffector* a = nullptr;

    RewardEffector() = default;
    RewardEffector(const RewardEffector&) = default;
    ~RewardEffector() override;

    void Awake() override;
    void OnDestroy() override;

    // Castle gold and doubled rewards play their showers; clear gold flies one coin from the snake's
    // last body part to the clear screen's gold counter.
    void Play(Type type, bool isDown);
    // The clear pop-up's own shower, from its gold line to its gold counter, which counts from the gold
    // before the clear to the gold after it as the coins arrive.
    void PlayClearReward(int64_t goldBefore, int64_t goldAfter);

    Ref<EmitAnimator> simCityCoinEffect;
    Ref<EmitAnimator> doubleRewardCoinEffect;
    Ref<EmitAnimator2> gameClearCoinEffect;
    Ref<EmitAnimator> clearRewardCoinEffect;
    Ref<Text> clearGoldText;
    // The world position of the snake's last body part; false when there is none. Set by the scene.
    std::function<bool(Vector3&)> lastBodyPartPosition;
};

} // namespace tv
