/*
 * Turns an earned reward into a coin animation by choosing an emitter and starting it. Play serves
 * castle, doubled and stage-clear coins, while PlayClearReward pairs a shower with a gold text
 * that counts up in step with it. A missing emitter is logged and the animation skipped, so the
 * caller carries on either way.
 */
#include "lobby/RewardEffector.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "server/GameData.h"
#include "toolkit/GameObjectExtension.h"
#include "toolkit/TweenKinds.h"

namespace tv {

RewardEffector::~RewardEffector() {
    // Cleared only while it still names this object, so an effector that woke later keeps its
    // place.
    if (a == this) {
        a = nullptr;
    }
}

void RewardEffector::Awake() {
    a = this;
}

void RewardEffector::OnDestroy() {
    if (a == this) {
        a = nullptr;
    }
}

void RewardEffector::Play(Type type, bool isDown) {
    switch (type) {
    case Type::SIMCITY_COIN:
        if (EmitAnimator* e = simCityCoinEffect.Get()) {
            // Copied before Play, so the emitter holds the current number when the shower starts.
            e->SIMCITY_REWARD_NO = GameData::Instance().SIMCITY_REWARD_NO;
            e->Play(isDown, Type::SIMCITY_COIN);
        } else {
            Log::Error("null simCityCoinEffect!!");
        }
        break;
    case Type::DOUBLE_REWARD_COIN:
        if (EmitAnimator* e = doubleRewardCoinEffect.Get()) {
            e->Play(isDown, Type::DOUBLE_REWARD_COIN);
        } else {
            Log::Error("null doubleRewardCoinEffect!!");
        }
        break;
    case Type::GAMECLEAR_COIN: {
        EmitAnimator2* e = gameClearCoinEffect.Get();
        Vector3 world{};
        // The function is tested before it is called, because calling an empty std::function
        // throws.
        if (!e || !lastBodyPartPosition || !lastBodyPartPosition(world)) {
            Log::Error("null gameClearCoinEffect or last body part!!");
            break;
        }
        // The coins fly over the screen layers, whose world units are screen pixels.
        const Camera* camera = Camera::main();
        const Vector3 screen = camera ? camera->WorldToScreenPoint(world) : world;
        e->Play(screen.x, screen.y);
        break;
    }
    }
}

void RewardEffector::PlayClearReward(int64_t goldBefore, int64_t goldAfter) {
    EmitAnimator* e = clearRewardCoinEffect.Get();
    if (!e) {
        Log::Error("null clearRewardCoinEffect!!");
        return;
    }
    e->Play(false, Type::DOUBLE_REWARD_COIN);
    Text* readout = clearGoldText.Get();
    if (!readout) {
        return;
    }
    GameObject* node = readout->gameObject();
    // An older count is stopped before the start value is written, or it could go on changing the
    // same text.
    GameObjectExtension::KillTween(node);
    readout->text = std::to_string(goldBefore);
    // The count starts as the first coins reach the counter and ends with the last.
    const float firstArrival = 0.8f * e->spreadTime.min + e->moveTime * 0.5f;
    // With a spread of 0.1 to 0.5 s and a move time of 1 s, the count waits 0.08 + 0.5 = 0.58 s
    // and ends at 0.4 + 1 = 1.4 s, so it runs for 0.82 s.
    const float lastArrival = 0.8f * e->spreadTime.max + e->moveTime;
    GameObjectExtension::AddTween(node,
                                  (new TweenDelay(firstArrival))
                                      ->Next(new TweenText(
                                          goldBefore, goldAfter, [](int64_t v) { return std::to_string(v); },
                                          lastArrival - firstArrival, &Tween::easeOutQuad)));
}

} // namespace tv
