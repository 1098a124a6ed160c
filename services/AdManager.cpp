/*
 * Drives the ads service for banners, interstitials and rewarded videos. One interstitial is
 * requested at start and again after each close, while failed loads are retried with a growing
 * delay. A rewarded request stores its kind and callback, is shown as soon as it loads, and
 * reports through Complete, which the failure, reward and close handlers share. Awake must run
 * before the first rewarded request, since it builds the handlers passed along with it. Update
 * separately restarts the game-over count after a stretch of play time.
 */
#include "services/AdManager.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"
#include "services/Config.h"

#include <algorithm>

namespace tv {

AdManager::AdManager() {
    // The retry is scheduled, queried and cancelled by this name, so all four uses of the string
    // must agree.
    RegisterInvokable("ReloadInterstitial", &AdManager::ReloadInterstitial);
}

void AdManager::Awake() {
    SceneInstance<AdManager>::Set(*this);
    const Config& config = Config::a();
    checkTimer = config.checkTimer;
    gameoverToShowAd = config.gameoverToShowAd;
    // The handlers go with the manager: a reply for a manager that is gone reaches nobody.
    Ref<AdManager> self(this);
    // Each handler captures a Ref and tests it when called, because the service keeps its copy or
    // reference beyond this method and may answer late.
    rewardedHandlers_.onLoaded = [self] {
        if (AdManager* m = self.Get()) {
            m->HandleRewardedAdLoaded();
        }
    };
    rewardedHandlers_.onFailedToLoad = [self](const std::string& message) {
        if (AdManager* m = self.Get()) {
            m->HandleRewardedAdFailedToLoad(message);
        }
    };
    rewardedHandlers_.onOpening = [self] {
        if (AdManager* m = self.Get()) {
            m->HandleRewardedAdOpening();
        }
    };
    rewardedHandlers_.onEarnedReward = [self](const AdReward& reward) {
        if (AdManager* m = self.Get()) {
            m->HandleUserEarnedReward(reward);
        }
    };
    rewardedHandlers_.onClosed = [self] {
        if (AdManager* m = self.Get()) {
            m->HandleRewardedAdClosed();
        }
    };
}

void AdManager::Start() {
    Services::ads().Initialize(nullptr);
    const Config& config = Config::a();
    // The unit chosen here is also remembered by LoadInterstitial, so later reloads stay on the
    // test or live unit picked at start.
    LoadInterstitial(config.IsGoogleAdTest ? config.CONST_TEST_INTERSTITIAL_ID
                                           : config.CONST_INTERSTITIAL_ID);
}

void AdManager::Update() {
    // An unset IsInPlay counts as not playing, so the timer stands still until the scene supplies
    // it.
    if (!IsInPlay || !IsInPlay()) {
        return;
    }
    timer += Time::deltaTime();
    // With checkTimer at 60 and frames of 0.5, the 120th frame played clears the count. The timer
    // restarts from zero, so time beyond the limit is not carried over.
    if (timer >= static_cast<float>(checkTimer)) {
        gameoverCounter = 0;
        timer = 0.0f;
    }
}

// ---- banner ----

void AdManager::ShowBanner() {
    if (Services::ads().HasBanner()) {
        Services::ads().ShowBanner();
    }
}

void AdManager::HideBanner() {
    if (Services::ads().HasBanner()) {
        Services::ads().HideBanner();
    }
}

void AdManager::HandleOnAdLoaded_BannerView() {
    Log::Info("HandleAdLoaded event received");
}

// ---- interstitial ----

void AdManager::LoadInterstitial(const std::string& adUnitId) {
    interstitialUnit_ = adUnitId;
    Ref<AdManager> self(this);
    // Wraps a handler without arguments in a callback that does nothing once the manager is gone.
    // The failure handler takes a message, so it is written out separately below.
    auto forward = [self](void (AdManager::*handler)()) {
        return [self, handler] {
            if (AdManager* m = self.Get()) {
                (m->*handler)();
            }
        };
    };
    InterstitialListener listener;
    listener.onLoaded = forward(&AdManager::HandleOnAdLoaded);
    listener.onFailedToLoad = [self](const std::string& message) {
        if (AdManager* m = self.Get()) {
            m->HandleOnAdFailedToLoad(message);
        }
    };
    listener.onOpened = forward(&AdManager::HandleOnAdOpened);
    listener.onClosed = forward(&AdManager::HandleOnAdClosed);
    listener.onLeavingApplication = forward(&AdManager::HandleOnAdLeavingApplication);
    Services::ads().LoadInterstitial(adUnitId, std::move(listener));
}

// Shows an interstitial only if one is ready. Otherwise nothing appears for this call; at most a
// load is started for a later one.
void AdManager::ShowInterstitial() {
    if (Services::ads().IsInterstitialLoaded()) {
        Services::ads().ShowInterstitial();
        return;
    }
    // A retry already waiting keeps its back-off instead of asking again at once.
    if (!IsInvoking("ReloadInterstitial")) {
        ReloadInterstitial();
    }
}

void AdManager::ReloadInterstitial() {
    // The argument refers to the very member that LoadInterstitial assigns first; this is a
    // self-assignment, which std::string permits.
    LoadInterstitial(interstitialUnit_);
}

void AdManager::HandleOnAdLoaded() {
    Log::Info("HandleAdLoaded event received");
    // Ends the back-off, so the next failure waits the first delay again and not the one reached
    // before.
    interstitialFailures_ = 0;
    retryDelay_ = 0.0f;
}

void AdManager::HandleOnAdFailedToLoad(const std::string& message) {
    Log::Info("HandleOnAdFailedToLoad!");
    Log::Info("HandleFailedToReceiveAd event received with message: " + message);
    // The failed ad is dropped now, and its replacement is requested only when the delayed retry
    // runs.
    Services::ads().DestroyInterstitial();
    // A network that keeps failing is asked again less and less often, never in a tight loop.
    float delay = kInterstitialRetryFirst;
    // Doubles once per earlier failure in a row: the waits run 2, 4, 8, 16, 32, 64, then 128 cut
    // to 120. Stopping at the cap also keeps a long series of failures from growing the number
    // further.
    for (int i = 0; i < interstitialFailures_ && delay < kInterstitialRetryCap; ++i) {
        delay *= 2.0f;
    }
    retryDelay_ = std::min(delay, kInterstitialRetryCap);
    // Raised after the delay is computed, so the first failure counts zero earlier ones and waits
    // 2 seconds.
    ++interstitialFailures_;
    // Replaces a retry that is still waiting, so repeated failures never pile up several loads.
    CancelInvoke("ReloadInterstitial");
    Invoke("ReloadInterstitial", retryDelay_);
}

void AdManager::HandleOnAdOpened() {
    Log::Info("HandleOnAdOpened!");
    Log::Info("HandleAdOpened event received");
}

void AdManager::HandleOnAdClosed() {
    Log::Info("HandleAdClosed event received");
    // A shown interstitial is spent: it is destroyed first, then the next is requested at once,
    // without back-off.
    Services::ads().DestroyInterstitial();
    ReloadInterstitial();
}

void AdManager::HandleOnAdLeavingApplication() {
    Log::Info("HandleAdLeavingApplication event received");
}

// ---- rewarded video ----

std::string AdManager::RewardedUnitFor(AD_TYPE type) {
    const Config& c = Config::a();
    // The switch lists kinds without a default, so a compiler can warn when a new one is added.
    // TAIL, FIRE and GOD share one unit.
    switch (type) {
    case AD_TYPE::REVIVE:
        return c.CONST_REVIVE_ID;
    case AD_TYPE::DOUBLEGOLD:
        return c.CONST_DOUBLE_GOLD_ID;
    case AD_TYPE::MY_SIMCITY:
        return c.CONST_SIMCITY_AD_ID;
    case AD_TYPE::LUCKYWHEEL:
        return c.CONST_LUCKEY_WHEEL_ID;
    case AD_TYPE::DAILY_REWARD:
        return c.CONST_DAILY_REWARD_ID;
    case AD_TYPE::TAIL:
    case AD_TYPE::FIRE:
    case AD_TYPE::GOD:
        return c.CONST_SKILL_ITEM_ID;
    case AD_TYPE::TICKET:
        return c.CONST_TICKET_ID;
    case AD_TYPE::JUMP:
        return c.CONST_JUMP_ITEM_ID;
    case AD_TYPE::NONE:
    case AD_TYPE::CANCEL:
    case AD_TYPE::REWARD_SHARE:
        break;
    }
    return {};
}

void AdManager::LoadRewardVideo(AD_TYPE type, std::function<void(AD_TYPE)> action,
                                const std::string& adUnitId) {
    // Kind and callback are stored before the request goes out, since the handlers read them
    // whenever the service answers.
    Ad_Type = type;
    OnEventComplete = std::move(action);
    Services::ads().LoadRewarded(adUnitId, rewardedHandlers_);
}

// Gives the outcome to the caller and forgets the callback, so only the first report counts. After
// an earned reward, the close event arrives with CANCEL, finds no callback and returns.
void AdManager::Complete(AD_TYPE outcome) {
    if (!OnEventComplete) {
        return;
    }
    // Cleared before the call: the callback may ask for the next video at once.
    std::function<void(AD_TYPE)> done = std::move(OnEventComplete);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly for
    // the check above to work.
    OnEventComplete = nullptr;
    done(outcome);
}

// The video is displayed from here and not from LoadRewardVideo, so a caller sees it only after
// the load has finished.
void AdManager::HandleRewardedAdLoaded() {
    if (Services::ads().IsRewardedLoaded()) {
        Services::ads().ShowRewarded();
    }
    Log::Info("HandleRewardedAdLoaded event received");
}

void AdManager::HandleRewardedAdFailedToLoad(const std::string& message) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: " + message);
    if (message == "No fill") {
        Log::Info("No fill");
    }
    // Failures of every sort give the same NONE; the message only affects the log.
    Complete(AD_TYPE::NONE);
}

void AdManager::HandleRewardedAdOpening() {
    Log::Info("HandleRewardedAdOpening event received");
}

void AdManager::HandleUserEarnedReward(const AdReward& reward) {
    std::string amount = std::to_string(reward.amount);
    // Trims the six decimals that std::to_string writes for a floating-point amount: 10 gives
    // "10.000000", then "10.", then "10", while 2.5 ends as "2.5".
    amount.erase(amount.find_last_not_of('0') + 1);
    if (!amount.empty() && amount.back() == '.') {
        amount.pop_back();
    }
    Log::Info("HandleRewardedAdRewarded event received for " + amount + " " + reward.type);
    // Reports the kind stored by the latest LoadRewardVideo; the service's own reward type and
    // amount are only logged.
    Complete(Ad_Type);
}

void AdManager::HandleRewardedAdClosed() {
    Log::Info("HandleRewardedAdClosed event received");
    Complete(AD_TYPE::CANCEL);
}

} // namespace tv
